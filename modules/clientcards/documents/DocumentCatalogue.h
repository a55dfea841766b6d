#pragma once
// The document's view of the catalogue page set of second-version kinds (common::Tmkrt_CatalogEditDocumenta):
// the steps by which the document fills and starts it, passed on to the page set.

#include "modules/clientcards/documents/Tmkrt_Document.h"

namespace common {
class Tmkrt_CatalogEditDocumenta;
}

namespace clientcards {

class DocumentCatalogue : public IDocumentCatalogue {
public:
    explicit DocumentCatalogue(common::Tmkrt_CatalogEditDocumenta& pages) : pages_(pages) {}
    common::Tmkrt_CatalogEditDocumenta& Pages() { return pages_; }

    common::TDocSpravochniks& Spravochniks() override;
    // Shown in front of the document's page host.
    void Show() override;
    void SetHhDocCode(const std::string& kind) override;
    common::TmySQL_Work& SqlWork() override;
    void SetDataSource(data::TDataSource* source) override;
    void SetGlDocumCode(const std::string& code) override;
    void LoadPages() override;
    void SetWebForm(common::Tfr_printWebForm* form) override;
    void AddMenuGroup(const std::string& code, const std::string& caption) override;
    void AddMenuItem(const std::string& parent, const std::string& code, const std::string& caption) override;
    void SetHeaderDataSet(data::TDataSet* header) override;
    void OpenDefaultPage() override;

private:
    common::Tmkrt_CatalogEditDocumenta& pages_;
};

} // namespace clientcards
