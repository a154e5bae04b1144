// Descriptions of the result codes, for the messages of automation errors.
#include "automation/hresult.h"

#include <cstdio>

namespace automation {

// Maps a result code to a short text for error messages. Codes listed in the switch return a fixed
// sentence; any other falls through to the hexadecimal form, so the result is never empty.
// AutomationError uses the text as its message when given only a code, and InvokeByName appends
// the member's name to it after a space, as in "Unknown name. Foo", so the wording reaches
// callers.
std::string ResultText(HRESULT hr) {
  switch (hr) {
    case S_OK: return "Success.";
    case S_FALSE: return "False.";
    case E_NOTIMPL: return "Not implemented.";
    case E_NOINTERFACE: return "No such interface supported.";
    case E_POINTER: return "Invalid pointer.";
    case E_FAIL: return "Unspecified error.";
    case E_UNEXPECTED: return "Catastrophic failure.";
    case E_OUTOFMEMORY: return "Out of memory.";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case DISP_E_UNKNOWNINTERFACE: return "Unknown interface.";
    case DISP_E_MEMBERNOTFOUND: return "Member not found.";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found.";
    case DISP_E_TYPEMISMATCH: return "Type mismatch.";
    case DISP_E_UNKNOWNNAME: return "Unknown name.";
    case DISP_E_NONAMEDARGS: return "No named arguments.";
    case DISP_E_BADVARTYPE: return "Bad variable type.";
    case DISP_E_EXCEPTION: return "Exception occurred.";
    case DISP_E_OVERFLOW: return "Out of present range.";
    case DISP_E_BADINDEX: return "Invalid index.";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters.";
    case DISP_E_PARAMNOTOPTIONAL: return "Parameter not optional.";
    case TYPE_E_ELEMENTNOTFOUND: return "Element not found.";
    case CONNECT_E_NOCONNECTION: return "No such connection.";
    case CONNECT_E_CANNOTCONNECT: return "Cannot connect.";
    case REGDB_E_CLASSNOTREG: return "Class not registered.";
    case CO_E_CLASSSTRING: return "Invalid class string.";
  }
  char text[16];
  // Ten characters and the terminator fit the 16 bytes. The cast to unsigned makes the signed code
  // print as its bit pattern, so -1 gives 0xFFFFFFFF.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace automation
