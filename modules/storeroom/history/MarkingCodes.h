#pragma once
// The marking codes of a document position.
//
//   Tfr_QRCode_scanner  codes typed by a scanner: Esc clears the box; Enter or Down with a text copies it to
//                       the clipboard in copy mode, refuses a text with a character outside 7-bit ASCII while
//                       the layout check is on, sends a text longer than 14 characters (the box is cleared
//                       unless keep mode is on) and refuses a shorter one. A code goes as a JSON-RPC call on
//                       "/rpc" of the clinic web service of the payment-link settings, params exactly
//                       {"findcode" : "<Base64 of the code's bytes>", "gl-id-position" : "<position>"}; the
//                       web client's message boxes stay off and the code travels only in the request (the log
//                       names the position). The log keeps "hh:nn:ss -> " lines, newest first.
//   TmkMarkingCodesList the codes of a position (prsys_stock_getListMarkinCodesOfPosition) on the common list
//                       frame, with the scanner docked in its edit panel ("Новый")
//   TmkPanel_Kis        the pop-up panel (800 x 600) holding the list

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace vcl {
class TCheckBox;
class TEdit;
class TLabel;
class TMemo;
} // namespace vcl
namespace common {
class Tmknew_WebLink;
}

namespace storeroom {

class Tfr_QRCode_scanner : public vcl::TFrame {
public:
    static constexpr const char* kAddMethod = "stock.receipt_invoice.markcode.add";

    explicit Tfr_QRCode_scanner(vcl::TWinControl* owner);
    ~Tfr_QRCode_scanner() override;

    void SetMaterialName(const std::string& name);
    void SetActionName(const std::string& name) { actionName_ = name; }
    const std::string& ActionName() const { return actionName_; }
    void SetIdPosition(const std::string& id) { idPosition_ = id; }
    const std::string& IdPosition() const { return idPosition_; }
    void SetCheckLayout(bool on) { checkLayout_ = on; }
    bool CheckLayout() const { return checkLayout_; }
    void SetKeepInput(bool on);
    bool KeepInput() const { return keepInput_; }
    void SetCopyToClipboard(bool on);
    bool CopyToClipboard() const { return copyToClipboard_; }

    // The params text of a code.
    std::string ParamsOf(const std::string& code) const;
    virtual void SendCode(const std::string& code);
    void AddLog(const std::string& text);
    // What Enter (or Down) does with the box's text.
    void Accept();

    common::TmySQL_Work* Work = nullptr;
    common::Tmknew_WebLink* Web = nullptr;
    vcl::TLabel* rzNameMaterial = nullptr;
    vcl::TEdit* rzQREdit = nullptr;
    vcl::TMemo* rzErrList = nullptr;
    vcl::TCheckBox* cbKeepInput = nullptr;
    vcl::TCheckBox* cbCopy = nullptr;

private:
    std::string actionName_;
    std::string idPosition_;
    bool checkLayout_ = true;
    bool keepInput_ = false;
    bool copyToClipboard_ = false;
    bool syncing_ = false;
};

class TmkMarkingCodesList : public common::Tfr_listSystemModuls {
public:
    explicit TmkMarkingCodesList(vcl::TWinControl* owner);
    ~TmkMarkingCodesList() override;

    void SetIdPosition(const std::string& id) { idPosition_ = id; }
    const std::string& IdPosition() const { return idPosition_; }
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // "Новый": the scanner for the position in the edit panel.
    void NewCodes();

    Tfr_QRCode_scanner* Scanner = nullptr;

private:
    std::string idPosition_;
};

class TmkPanel_Kis : public common::TmkS_CustomFormPanel {
public:
    explicit TmkPanel_Kis(vcl::TWinControl* owner);
    ~TmkPanel_Kis() override;
    void SetIdPosition(const std::string& id);
    // The codes of a line: caption "Коды маркировки - " + the material, the panel shown, the list loaded.
    void ShowCodes(remote::TCustomRemoteServer* server, const std::string& position, const std::string& material);
    TmkMarkingCodesList* List = nullptr;
};

} // namespace storeroom
