#pragma once
// Tfr_inputfield: a new column of a kind's data table with its description. Prepare offers the name
// kind code + "_FL" + (CNTFIELDS + 1), read-only unless the host makes it editable, and the types of
// systypes; SaveField refuses a name that is no identifier or that the table already has (the box turns
// red, "Поле с таким именем уже существует!"), prefixes "FFFJPG" to the name of an image column (the
// server keeps its content as a picture file), adds the column and its description. "Сохранить" closes
// the form with OK when the field was saved, "Отмена" with Cancel.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
}
namespace vcl {
class TComboBox;
class TEdit;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

// kind code + "_FL" + the next number of the kind's field counter.
std::string NextFieldName(common::TmySQL_Work& work, const std::string& kindCode);

class Tfr_inputfield : public vcl::TFrame {
public:
    explicit Tfr_inputfield(vcl::TComponent* owner);
    ~Tfr_inputfield() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string KindCode;

    void Prepare();
    void SetNameEditable(bool editable);
    bool SaveField();

    vcl::TEdit* edCaption = nullptr;
    vcl::TEdit* edName = nullptr;
    vcl::TComboBox* cbType = nullptr;
    vcl::TEdit* edSize = nullptr;

private:
    common::TmySQL_Work* work_ = nullptr;
};

} // namespace formsmith
