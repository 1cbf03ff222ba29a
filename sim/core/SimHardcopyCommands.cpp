// The simulated instrument's hard-copy commands: the setup, the screen saver and display, the screen
// dump, the Quillon family's screen query and the Kivo automation values of the hard copy.
#include "sim/core/SimHardcopy.h"
#include "sim/core/SimInstrument.h"

#include <cstdio>

namespace {

// "DEV,BMP,DIR,\"a,b\",FILE,x" -> {"DEV", "BMP", "DIR", "\"a,b\"", "FILE", "x"}.
QList<QByteArray> SplitFields(const QByteArray& text) {
    QList<QByteArray> fields;
    QByteArray current;
    bool quoted = false;
    // The quote marks stay in the field, so a quoted value is stored as it was sent and "HCSU?"
    // reports it in a form this function can split again. A quote that is never closed takes the
    // rest of the text, commas included, into one field.
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            fields << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field is added even when it is empty: empty text gives one empty field, so "HCSU"
    // without arguments has an odd count and is refused.
    fields << current.trimmed();
    return fields;
}

// The BMP file the next print sends, as the setup asks for it.
QByteArray PrintedImage(SimHardcopy& hc) {
    // Both replacements return before the encoding and padding below, so their bytes go out
    // unaltered; replaceWithNothing wins when both are set.
    if (hc.replaceWithNothing)
        return QByteArray();
    if (!hc.replaceImage.isEmpty())
        return hc.replaceImage;
    // Works on a copy, so the background, marker and cross of this print don't leak into the
    // configured screen.
    SimScreenSpec screen = hc.screen;
    screen.whiteBackground = hc.Field("BCKG").toUpper() == "WHITE";
    if (hc.liveScreen)
        screen.sweep = hc.prints;
    screen.touchX = hc.touchX;
    screen.touchY = hc.touchY;
    QByteArray bmp = DrawSimScreen(screen);
    // A 1-bit screen stays uncompressed even under BMPCOMP, since the encoder takes 8-bit files.
    if (hc.Field("DEV").toUpper() == "BMPCOMP" && screen.bits == 8)
        bmp = EncodeSimRle8(bmp, hc.endOfLine, hc.endOfBitmap);
    // Padding comes after the encoding because it counts bytes of the finished file; a padTo at or
    // below the present size changes nothing. The BMP header holds the file size at offsets 2 to
    // 5, lowest byte first, so it is rewritten to match: 70000 (0x11170) becomes 70 11 01 00.
    if (hc.padTo > bmp.size()) {
        bmp.append(QByteArray(hc.padTo - bmp.size(), '\0'));
        const uint32_t size = uint32_t(bmp.size());
        for (int i = 0; i < 4; ++i)
            bmp[2 + i] = char((size >> (8 * i)) & 0xFF);
    }
    return bmp;
}

QByteArray Print(SimCommand& c) {
    SimHardcopy& hc = c.state.hardcopy;
    // The image is drawn before the count goes up, so the first print of a live screen has its
    // marker at 0, the next at 1.
    const QByteArray bmp = PrintedImage(hc);
    ++hc.prints;
    hc.lastPrintPort = hc.Field("PORT");
    hc.lastImage = bmp;
    return bmp;
}

// "'app.HardCopy.HardCopyArea = \"DSOWindow\"'" -> {"app.hardcopy.hardcopyarea", "DSOWindow"}; the
// value is empty for a statement without "=".
QPair<QByteArray, QByteArray> Statement(const QByteArray& arguments) {
    QByteArray text = arguments.trimmed();
    // Only a matching outer pair is removed, and before the split, so quotes around the value
    // alone survive until the end of the function.
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    // The first "=" divides the statement; later ones stay in the value. The name is lowered for
    // comparison while the value keeps its case.
    const qsizetype equals = text.indexOf('=');
    QByteArray name = (equals >= 0 ? text.left(equals) : text).trimmed().toLower();
    QByteArray value = equals >= 0 ? text.mid(equals + 1).trimmed() : QByteArray();
    if (name == "return") { // a query: "return = app.X"
        name = value.toLower();
        value.clear();
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.mid(1, value.size() - 2);
    return {name, value};
}

// A handler that tries its own expressions first and hands every other to the one registered before.
SimHandler Chained(SimDispatcher& d, const char* keyword, std::function<bool(SimCommand&)> own) {
    // This must run before the new handler is added under the same keyword, because Add replaces
    // the entry. The registered handler is copied, since the pointer leads into the dispatcher's
    // own table.
    const SimHandler* registered = d.Find(keyword);
    const SimHandler others =
        registered ? *registered : SimHandler([](SimCommand& c) { ++c.state.commandErrors; });
    return [others, own](SimCommand& c) {
        if (!own(c))
            others(c);
    };
}

// A setting of two words (either case): on sets it, off clears it, anything else is a command error.
void SetSwitch(SimCommand& c, const char* on, const char* off, bool* setting) {
    const QByteArray word = c.arguments.toUpper();
    if (word != on && word != off) {
        ++c.state.commandErrors;
        return;
    }
    *setting = word == on;
}

} // namespace

QByteArray SimHardcopy::Field(const QByteArray& name) const {
    for (const auto& field : setup)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    return QByteArray();
}

void SimHardcopy::SetField(const QByteArray& name, const QByteArray& value) {
    // A known field keeps its place and spelling, which preserves the order "HCSU?" reports; an
    // unknown name is appended in upper case.
    for (auto& field : setup) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            field.second = value;
            return;
        }
    }
    setup.append({name.toUpper(), value});
}

void UseKivoHardcopySetup(SimHardcopy& hardcopy) {
    // The file name has a comma inside its quotes. Without them the setup reply would split into
    // 15 fields instead of 14 and be refused when sent back.
    hardcopy.setup = {{"DEV", "BMP"},
                      {"BCKG", "BLACK"},
                      {"DIR", "\"D:\\HardCopy\""},
                      {"FILE", "\"Scope,1.bmp\""},
                      {"AREA", "DSOWINDOW"},
                      {"PRINTER", "\"Office\""},
                      {"PORT", "NET"}};
}

void RegisterHardcopyCommands(SimDispatcher& d) {
    d.Add({"HCSU?", "HARDCOPY_SETUP?"}, [](SimCommand& c) {
        QList<QByteArray> fields;
        for (const auto& field : c.state.hardcopy.setup)
            fields << field.first << field.second;
        c.Reply("HCSU", "HARDCOPY_SETUP", fields.join(','));
    });
    d.Add({"HCSU", "HARDCOPY_SETUP"}, [](SimCommand& c) {
        SimHardcopy& hc = c.state.hardcopy;
        const QList<QByteArray> fields = SplitFields(c.arguments);
        // An odd count means a name without a value; it is refused before any field is set.
        if (fields.size() % 2) {
            ++c.state.commandErrors;
            return;
        }
        for (int i = 0; i < fields.size(); i += 2) {
            const QByteArray name = fields[i].toUpper();
            const QByteArray value = fields[i + 1];
            // Only this field is refused: "DEV,BMPCOMP,BCKG,WHITE" then counts one error, leaves
            // DEV as it was and still sets the background.
            if (name == "DEV" && value.toUpper() == "BMPCOMP" && !hc.compressedSupported) {
                ++c.state.commandErrors;
                continue;
            }
            // Keyword values are stored in upper case; others, such as directories and file names,
            // keep their case.
            hc.SetField(name, name == "DEV" || name == "BCKG" || name == "PORT" ? value.toUpper() : value);
        }
    });

    d.Add({"SCSV?", "SCREEN_SAVE?"},
          [](SimCommand& c) { c.Reply("SCSV", "SCREEN_SAVE", c.state.hardcopy.screenSaver ? "YES" : "NO"); });
    d.Add({"SCSV", "SCREEN_SAVE"},
          [](SimCommand& c) { SetSwitch(c, "YES", "NO", &c.state.hardcopy.screenSaver); });
    d.Add({"SCRN", "SCREEN"}, [](SimCommand& c) {
        SimHardcopy& hc = c.state.hardcopy;
        if (c.arguments.toUpper() == "ON") {
            // Counted before the flag is cleared, so "SCRN ON" on a lit screen is no wake. "OFF"
            // is accepted but changes nothing.
            hc.wakes += hc.screenBlank ? 1 : 0;
            hc.screenBlank = false;
        } else if (c.arguments.toUpper() != "OFF") {
            ++c.state.commandErrors;
        }
    });
    d.Add({"DISP?", "DISPLAY?"},
          [](SimCommand& c) { c.Reply("DISP", "DISPLAY", c.state.hardcopy.displayOn ? "ON" : "OFF"); });
    d.Add({"DISP", "DISPLAY"}, [](SimCommand& c) { SetSwitch(c, "ON", "OFF", &c.state.hardcopy.displayOn); });

    // A raw reply carries no response header and gets no line feed from Execute, so the terminator
    // is added here.
    d.Add({"SCDP", "SCREEN_DUMP"}, [](SimCommand& c) { c.ReplyRaw(Print(c) + '\n'); });
    d.Add({"TSCRN?"}, [](SimCommand& c) {
        // Checked before printing, so a refused format neither counts as a print nor replaces
        // lastImage.
        if (c.arguments.toUpper() != "BMP") {
            ++c.state.commandErrors;
            return;
        }
        const QByteArray bmp = Print(c);
        QByteArray reply;
        if (c.state.hardcopy.quillonBlockHeader) {
            char header[16];
            // The length covers the file without the closing line feed: 308278 bytes give
            // "#800308278".
            std::snprintf(header, sizeof header, "#8%08d", int(bmp.size()));
            reply = header;
        }
        c.ReplyRaw(reply + bmp + '\n');
    });

    // Chained looks up the earlier "VBS?" handler while the arguments are evaluated, before Add
    // replaces it. Returning false passes the expression on to that handler.
    d.Add({"VBS?"}, Chained(d, "VBS?", [](SimCommand& c) {
              const SimHardcopy& hc = c.state.hardcopy;
              const QByteArray name = Statement(c.arguments).first;
              if (name == "app.hardcopy.imagefileformat.signature")
                  c.Reply("VBS", "VBS", hc.imageSignature);
              else if (name == "app.hardcopy.hardcopyarea")
                  c.Reply("VBS", "VBS", hc.hardCopyArea);
              else if (name == "app.hardcopy.gridareaonly")
                  c.Reply("VBS", "VBS", hc.gridAreaOnly ? "-1" : "0");
              else
                  return false;
              return true;
          }));
    d.Add({"VBS"}, Chained(d, "VBS", [](SimCommand& c) {
              SimHardcopy& hc = c.state.hardcopy;
              const auto [name, value] = Statement(c.arguments);
              if (name == "app.hardcopy.hardcopyarea")
                  hc.hardCopyArea = value;
              else if (name == "app.hardcopy.gridareaonly")
                  hc.gridAreaOnly = value == "-1" || value == "1" || value.toLower() == "true";
              else if (name == "app.hardcopy.forcedisplayrefresh")
                  ++hc.displayRefreshes;
              else
                  return false;
              return true;
          }));
}
