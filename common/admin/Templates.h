#pragma once
// Templates and mail settings, shown by both module windows (the mail settings by the administration):
//   Tfr_listshablons       the doctors' text templates (HH_SHABLONES, the author from mkuser by a left
//                          join), the current one's name and text beside the list
//   Tfr_listshablonsdocum  the document templates by kind (HH_SHA with HH_DOC_CODES and mkuser, both
//                          left joins)
//   Tfr_mailset            the mail parameters (mk_mailset) edited in place; without the table:
//                          "Обновите конфигурацию!"
// Both template grids sort the loaded rows by several titles and mark personal templates in "Тип".

#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TDBMemo;
class TDBText;
class TImageList;
} // namespace vcl

namespace common {

class TmySQL_Work;

class TTemplateList : public vcl::TFrame {
public:
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TImageList* ImageList1 = nullptr; // image 0: the mark of a personal template
    data::TClientDataSet* clList = nullptr;
    remote::TCustomRemoteServer* RemoteServer = nullptr;

protected:
    TTemplateList(vcl::TComponent* owner, const char* formFile, const char* flagField);
    void Open(const char* provider, const std::string& batch);

private:
    TmySQL_Work* work_ = nullptr;
};

class Tfr_listshablons : public TTemplateList {
public:
    explicit Tfr_listshablons(vcl::TComponent* owner);
    void LoadData();
};

class Tfr_listshablonsdocum : public TTemplateList {
public:
    explicit Tfr_listshablonsdocum(vcl::TComponent* owner);
    void LoadData();
};

class Tfr_mailset : public vcl::TFrame {
public:
    explicit Tfr_mailset(vcl::TComponent* owner);
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    data::TClientDataSet* clMSet = nullptr;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    void LoadData();
    // Stores a changed parameter; a refused change is undone without a message.
    void clMsetAfterPost();

private:
    TmySQL_Work* work_ = nullptr;
};

} // namespace common
