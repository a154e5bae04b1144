// The automation layer: a small stand-in for COM/OLE Automation on which the
// event sink and the presentation application are written as they would be on
// Windows.
//
// - guid.h, hresult.h: identifiers and result codes (COM's values).
// - unknown.h: IUnknown, the ComPtr smart pointer, Implements<> for objects.
// - dispatch.h: IDispatch with its argument block (arguments last first) and
//   exception record; variant.h: the values that travel, with their coercions.
// - typeinfo.h: ITypeInfo, ITypeLib, IProvideClassInfo; typelib.h: type
//   libraries built from a declarative description.
// - dispatch_object.h: server objects whose members are declared once.
// - connection.h: connection-point containers and connection points.
// - class_registry.h: creatable classes by programmatic identifier.
// - late_bound.h: Get, Put and Call by name.
//
// Error model: the interfaces answer result codes and never throw; the caller's
// helpers (late-bound calls, variant conversions, CreateOleObject) throw an
// AutomationError with the code and a message. Everything runs on the thread
// that made the objects; nothing locks.
#pragma once

#include "automation/class_registry.h"
#include "automation/connection.h"
#include "automation/dispatch.h"
#include "automation/dispatch_object.h"
#include "automation/error.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/late_bound.h"
#include "automation/typeinfo.h"
#include "automation/typelib.h"
#include "automation/unknown.h"
#include "automation/variant.h"
