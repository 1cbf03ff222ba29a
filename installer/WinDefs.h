// The Windows names Fennick works with: result and error types, the system error codes that its log
// lines print, and the flags of the file, setup and device calls it makes.
//
// A Windows build takes these from the system headers; elsewhere they are declared here with the
// values the system gives them, so that the log reads the same on every build.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <cfgmgr32.h>
#include <setupapi.h>
#include <windows.h>
#else

using BOOL = int;
using DWORD = uint32_t;
using ULONG = uint32_t;
using CONFIGRET = uint32_t;
using DEVINST = uint32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr DWORD MAX_PATH = 260;

// System error codes.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_IO_DEVICE = 1117;

// Setup error codes (customer bit and error severity set, as the setup functions report them).
constexpr DWORD ERROR_EXPECTED_SECTION_NAME = 0xE0000000;
constexpr DWORD ERROR_BAD_SECTION_NAME_LINE = 0xE0000001;
constexpr DWORD ERROR_SECTION_NAME_TOO_LONG = 0xE0000002;
constexpr DWORD ERROR_GENERAL_SYNTAX = 0xE0000003;
constexpr DWORD ERROR_WRONG_INF_STYLE = 0xE0000100;
constexpr DWORD ERROR_SECTION_NOT_FOUND = 0xE0000101;
constexpr DWORD ERROR_LINE_NOT_FOUND = 0xE0000102;
constexpr DWORD ERROR_CLASS_MISMATCH = 0xE0000201;
constexpr DWORD ERROR_NO_SUCH_DEVINST = 0xE000020B;
constexpr DWORD ERROR_INVALID_CLASS_INSTALLER = 0xE000020D;

// Configuration manager results.
constexpr CONFIGRET CR_SUCCESS = 0x00;
constexpr CONFIGRET CR_INVALID_DEVNODE = 0x05;
constexpr CONFIGRET CR_NO_SUCH_DEVNODE = 0x0D;
constexpr CONFIGRET CR_FAILURE = 0x13;
constexpr CONFIGRET CR_ACCESS_DENIED = 0x33;
constexpr ULONG CM_LOCATE_DEVNODE_NORMAL = 0x0;

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Message box styles.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_ICONWARNING = 0x30;

// INF styles and the pre-installation's media type.
constexpr DWORD INF_STYLE_WIN4 = 0x2;
constexpr DWORD SPOST_PATH = 1;

// Device information sets, device properties and installers.
constexpr DWORD DIGCF_PRESENT = 0x2;
constexpr DWORD DIGCF_ALLCLASSES = 0x4;
constexpr DWORD SPDRP_HARDWAREID = 0x1;
constexpr DWORD DIF_REMOVE = 0x05;
constexpr DWORD DIF_PROPERTYCHANGE = 0x12;
constexpr DWORD DICS_ENABLE = 0x1;
constexpr DWORD DICS_DISABLE = 0x2;
constexpr DWORD DICS_FLAG_GLOBAL = 0x1;
constexpr DWORD DICS_FLAG_CONFIGSPECIFIC = 0x2;
constexpr DWORD DI_NEEDRESTART = 0x80;
constexpr DWORD DI_NEEDREBOOT = 0x100;

#endif
