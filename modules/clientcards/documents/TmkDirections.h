#pragma once
// Directions ready for closing: after a save, a document whose directions other documents can now close
// shows the pop-up panel "Активные направления к закрытию" (TmkDirectionsForm) with their list
// (TmkDirections in Tfr_DirectsForClose) and the doctor who closes them; OK closes them through the local
// clinic web service ("/rpc", "directions.close-active").

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TcxDBLookupComboBox;
}
namespace common {
class TmySQL_Work;
class Tmknew_WebLink;
} // namespace common

namespace clientcards {

class TmkDirections : public common::Tfr_listSystemModuls {
public:
    explicit TmkDirections(vcl::TWinControl* owner);
    std::string GlDocumCode;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
};

class Tfr_DirectsForClose : public vcl::TFrame {
public:
    explicit Tfr_DirectsForClose(vcl::TWinControl* owner);
    ~Tfr_DirectsForClose() override;
    vcl::TRzLabel* RzLabel1; // "Врач, закрывающий направления:"
    vcl::TcxDBLookupComboBox* lcDoctor;
    TmkDirections* List;
    data::TDataSource& dsmData() { return *data_; }
    data::TDataSource& dsListDoctors() { return *doctors_; }
    std::string GlDocumCode;

private:
    std::unique_ptr<data::TDataSource> data_, doctors_;
};

class TmkDirectionsForm : public common::TmkS_CustomFormPanel {
public:
    explicit TmkDirectionsForm(vcl::TWinControl* owner);
    ~TmkDirectionsForm() override;

    Tfr_DirectsForClose* DirectsFrame;
    data::TClientDataSet& DoctorsList() { return *doctorsList_; }
    data::TClientDataSet& DirectsData() { return *directsData_; }
    const std::string& GlDocumCode() const { return glDocumCode_; }
    int IdOperator() const { return idOperator_; }
    common::TmySQL_Work& SqlWork() { return *sqlWork_; }
    common::Tmknew_WebLink& WebLink() { return *webLink_; }

    void SetGlDocumCode(const std::string& code);
    void SetOperator(int id);
    void LoadData();
    // Posts the data row and sends "directions.close-active" with the document, the clinic (both without
    // braces), the operator and the doctor; then the panel closes.
    void DoOk() override;

private:
    std::string glDocumCode_;
    int idOperator_ = 0;
    common::TmySQL_Work* sqlWork_ = nullptr;
    common::Tmknew_WebLink* webLink_ = nullptr;
    std::unique_ptr<data::TClientDataSet> doctorsList_, directsData_;
};

// The check at the end of a document's save: through the document's worker, whether directions of the
// document (gl_docum_code) are ready to be closed; when so the panel takes the document and the operator,
// is shown, takes the worker's connection and loads. A failed check shows nothing. True when shown.
bool CheckDirectionsForClose(common::TmySQL_Work& documentWork, const std::string& glDocumCode, int idOperator,
                             TmkDirectionsForm& panel);

} // namespace clientcards
