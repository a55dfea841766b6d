#pragma once
// The services tab (Tfr_uslugInDocum) and the bills tab (Tfr_billsSee) as the visit document's tabs
// (DocumentHooks.h): RegisterDocumentTabs puts their factory into the document's seam. The module runs it
// once when loaded; tests run it themselves.

namespace clientcards {

void RegisterDocumentTabs();

} // namespace clientcards
