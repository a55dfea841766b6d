// The document's view of the catalogue page set.

#include "modules/clientcards/documents/DocumentCatalogue.h"

#include "common/documents/Tmkrt_CatalogEditDocumenta.h"

#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"

namespace clientcards {

common::TDocSpravochniks& DocumentCatalogue::Spravochniks() {
    return pages_.Spravochniks();
}

void DocumentCatalogue::Show() {
    pages_.SetVisible(true);
    pages_.BringToFront();
}

void DocumentCatalogue::SetHhDocCode(const std::string& kind) {
    pages_.HhDocCode = kind;
}

common::TmySQL_Work& DocumentCatalogue::SqlWork() {
    return pages_.Worker();
}

void DocumentCatalogue::SetDataSource(data::TDataSource* source) {
    pages_.DBGridEh1->SetDataSource(source);
}

void DocumentCatalogue::SetGlDocumCode(const std::string& code) {
    pages_.SetGlDocumCode(code);
}

void DocumentCatalogue::LoadPages() {
    pages_.LoadPages();
}

void DocumentCatalogue::SetWebForm(common::Tfr_printWebForm* form) {
    pages_.WebForm = form;
}

void DocumentCatalogue::AddMenuGroup(const std::string& code, const std::string& caption) {
    pages_.AddMenuGroup(code, caption);
}

void DocumentCatalogue::AddMenuItem(const std::string& parent, const std::string& code, const std::string& caption) {
    pages_.AddMenuItem(parent, code, caption);
}

void DocumentCatalogue::SetHeaderDataSet(data::TDataSet* header) {
    pages_.HeaderSource()->SetDataSet(header);
}

void DocumentCatalogue::OpenDefaultPage() {
    pages_.OpenDefaultPage();
}

} // namespace clientcards
