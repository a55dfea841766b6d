#pragma once
// Personal templates of document kinds: the list of a kind's templates (Tfr_listShablones), opened from
// the document frame's "Шаблоны", where templates are added, edited and deleted in their own window
// (Tfr_SShab, the template's page by Tfr_SelfExpDocument) and applied to the document by a double click
// or Enter.
//
// The caller sets RemoteServer (also SQLWork's), Login, DocKind, SaveButton and the dataset of dsUprav
// (the document's data row), calls LoadList and shows the window modally.

#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace common {
class TmySQL_Work;
}
namespace vcl {
class TDBGridEh;
}

namespace clientcards {

class ITemplateServices;
class Tfr_SelfExpDocument;
class TFr_Universal;

class Tfr_SShab : public vcl::TFrame {
public:
    explicit Tfr_SShab(vcl::TComponent* owner);
    ~Tfr_SShab() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string IdGlobalClinic;
    std::string Login;
    std::string DocKind = "QPSIM";
    std::string Ids;

    vcl::TRzLabel* RzLabel1;      // "Наименование шаблона:"
    vcl::TRzDBEdit* edName;       // nams
    vcl::TDBCheckBox* cbSelf;     // "Личный шаблон" (isself)
    vcl::TRzPageControl* Pages;
    vcl::TRzTabSheet* tsDocument; // "Шаблон документа"
    vcl::TRzTabSheet* tsServices; // "Услуги и материалы"
    vcl::TRzButton* RzButton1;    // "Сохранить"
    vcl::TRzButton* RzButton2;    // "Отмена"
    Tfr_SelfExpDocument* Document;
    TFr_Universal* Universal; // in the renderer's container, beneath it; neither data source bound
    // on "Услуги и материалы", made by the services area's registered factory (none: the tab stays empty)
    ITemplateServices* Services() const { return services_.get(); }
    common::TmySQL_Work& SQLWork() { return *sqlWork_; }
    data::TClientDataSet& clCURShab() { return *current_; }

    // 1 new, 2 edit (read-only for another author's template), 3 delete after the question.
    void OpenTemplate(int mode);
    void LoadTemplate();
    void RzButton1Click();

private:
    int DoctorId();
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    common::TmySQL_Work* sqlWork_ = nullptr;
    std::unique_ptr<data::TClientDataSet> current_;
    std::unique_ptr<data::TDataSource> source_;
    std::unique_ptr<ITemplateServices> services_;
};

class Tfr_listShablones : public vcl::TFrame {
public:
    explicit Tfr_listShablones(vcl::TComponent* owner);
    ~Tfr_listShablones() override;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string Login;
    std::string DocKind;
    vcl::TButton* SaveButton = nullptr;
    data::TDataSource& dsUprav() { return *uprav_; }
    data::TClientDataSet& clLSTofSha() { return *list_; }
    common::TmySQL_Work& SQLWork() { return *sqlWork_; }
    vcl::TDBGridEh* Grid;
    vcl::TRzToolButton* btnAdd;
    vcl::TRzToolButton* btnEdit;
    vcl::TRzToolButton* btnDelete;
    vcl::TImageList* Images;

    void LoadList();
    // 1 new, 2 edit, 3 delete (refused for another author's template).
    void EditTemplate(int mode);
    // The current template's values poured into the document's data row (all fields but DOCUM_CODE)
    // and the document saved; answering No changes and saves nothing.
    void ApplyTemplate();

private:
    int DoctorId();
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    common::TmySQL_Work* sqlWork_ = nullptr;
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> listSource_;
    std::unique_ptr<data::TDataSource> uprav_;
};

} // namespace clientcards
