; R8xx.tpl - the layout of a Quorvex waveform block.
;
; A waveform block is the descriptor WAVEDESC, then USER_TEXT, TRIGTIME, RISTIME, DATA_ARRAY_1 and
; DATA_ARRAY_2 back to back; the lengths in WAVEDESC say how long each one is (0: absent). The program
; finds every field by its name here, so this file must travel beside the program.
;
; Grammar: lines beginning with ';' (after blanks) and empty lines are comments. After the first '/'
; line come the layout's name (its last character is dropped) and the counts "blocks variables
; enum-names", which must match what follows exactly. Each block is a header "NAME: BLOCK" or
; "NAME: ARRAY", then one line per field, "<offset>" and from column 11 "NAME: type", and a '/' line.
; An enum field lists its names, one a line as "_n name", up to "endenum"; a name's value is its
; position in the list. Types: string text enum byte word long float double unit_definition
; time_stamp data. Offsets are bytes from the start of the block (of one element in an array).
; Multi-byte values follow COMM_ORDER: 0 high byte first, 1 low byte first.
;
; Keep lines below 119 characters and bytes 1 to 17 of WAVEDESC free of '#'.
/
QV_WAVE_1:
6 39 14
;
WAVEDESC: BLOCK
<   0>    DESCRIPTOR_NAME: string
<  16>    LAYOUT_NAME: string
<  32>    COMM_TYPE: enum
           _0 byte
           _1 word
           endenum
<  34>    COMM_ORDER: enum
           _0 HIFIRST
           _1 LOFIRST
           endenum
;         lengths in bytes of the parts of the block
<  36>    WAVE_DESCRIPTOR: long
<  40>    USER_TEXT: long
<  44>    TRIGTIME_ARRAY: long
<  48>    RIS_TIME_ARRAY: long
<  52>    WAVE_ARRAY_1: long
<  56>    WAVE_ARRAY_2: long
;         where the waveform comes from
<  60>    INSTRUMENT_NAME: string
<  76>    INSTRUMENT_NUMBER: long
<  80>    TRACE_LABEL: string
;         the points and segments of the record
<  96>    WAVE_ARRAY_COUNT: long
< 100>    FIRST_POINT: long
< 104>    SPARSING: long
< 108>    SEGMENT_INDEX: long
< 112>    SUBARRAY_COUNT: long
< 116>    SWEEPS_PER_ACQ: long
< 120>    NOM_SUBARRAY_COUNT: word
< 122>    RECORD_TYPE: enum
           _0 waveform
           _1 ris
           _2 histogram
           _3 average
           _4 extrema
           _5 complex
           _6 envelope
           _7 sequence
           endenum
;         scaling: volts = raw * VERTICAL_GAIN - VERTICAL_OFFSET,
;         time of point i = i * HORIZ_INTERVAL + HORIZ_OFFSET
< 124>    VERTICAL_GAIN: float
< 128>    VERTICAL_OFFSET: float
< 132>    HORIZ_INTERVAL: float
< 136>    HORIZ_OFFSET: double
< 144>    ADC_BITS: word
< 146>    BANDWIDTH_LIMIT: enum
           _0 off
           _1 on
           endenum
< 148>    CHANNEL_NUMBER: byte
< 152>    VERTICAL_UNIT: unit_definition
< 184>    HORIZ_UNIT: unit_definition
;         seconds (double), minutes, hours, day, month 1-12, year (16-bit), two spare bytes
< 216>    TRIGGER_TIME: time_stamp
< 232>    PROBE_ATTENUATION: float
< 236>    ACQ_DURATION: float
/
USER_TEXT: BLOCK
<   0>    TEXT: text
/
;         one element a segment: its trigger time after the first segment's, and its trigger offset
TRIGTIME: ARRAY
<   0>    SEGMENT_TIME: double
<   8>    SEGMENT_OFFSET: double
/
RISTIME: ARRAY
<   0>    RIS_OFFSET: double
/
;         one sample an element, a byte or a word as COMM_TYPE says
DATA_ARRAY_1: ARRAY
<   0>    SAMPLE: data
/
DATA_ARRAY_2: ARRAY
<   0>    SAMPLE: data
/
