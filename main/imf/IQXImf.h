#pragma once
// IQXImf: the procedural automation interface of the IMF engine, which Application.Interface
// and Dizuv_Interface hand out. Each object holds an IMF engine object of its own (all of them
// act on the one engine state of the process). Every member checks that the program runs
// (error 0x80040400 from "Application.CheckRunning" before start-up has finished) and calls the
// engine member of the same name with the caller's arguments, by-reference ones being the
// caller's own variables; the engine's result code is returned, never raised. The class is
// generated from the engine's member list (IQXImfClass.h); IQXImfSide.list names the members
// that do more, written in IQXImf.cpp. Only the program creates it: it has no ProgID.
#include "main/imf/generated/IQXImfClass.h"

namespace qx::main {

// A new IQXImf with a new IMF engine object (created by class id; 429 when that fails).
qx::com::Ptr<IQXImf> CreateIQXImf();

}  // namespace qx::main
