#pragma once
// Qt WebEngine as the page engine of the browser controls (web/Chromium.h). A program's main() (or a
// test) calls InstallQtWebEngine once; it makes sure the Qt application exists (offscreen without a
// display) and installs the engine for every control that gets its first page afterwards. No Qt header.
//
// Running as root needs Chromium's sandbox off; that is the environment's choice
// (QTWEBENGINE_DISABLE_SANDBOX=1), never the program's: a program's InstallProgramEngine installs no
// engine then, and the browser controls say why (web::RootRefusal).

namespace web {

class TEngine;

// Installs the engine (once; later calls return the same engine).
TEngine* InstallQtWebEngine();

// What a program's main() calls: the engine, unless the program runs as root with Chromium's sandbox
// on; then no engine (nullptr), the refusal's text set for the controls and written to the log.
TEngine* InstallProgramEngine();

} // namespace web
