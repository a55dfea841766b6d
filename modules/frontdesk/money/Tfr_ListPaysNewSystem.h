#pragma once
// Tfr_ListPaysNewSystem: every payment of a period (clients' card, cash and other payment documents, the
// clinic's and its pharmacy's: card codes "99-..." are the pharmacy's), filtered by the kind of payment
// document and by terminal, with a footer sum, a floating panel of totals by object, payment type, kind
// and terminal (prsys_reception_listPays, which follows no filter) and two spreadsheet exports. The list
// loads on "Смотреть" only, after the report right of kind 2 for the period; the exports wait for a
// load. A bank-card payment's terminal is corrected through Tfr_CorrectPayTerminal in a modal dialog.
//
// The period runs from 00:00:00.000 of its first day to 23:59:59.996 of its last.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCheckBox;
class TColumnEh;
class TDBGridEh;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TRzButton;
class TRzLabel;
class TRzPanel;
class TcxComboBox;
class TcxDateEdit;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace frontdesk {

// The payment type of bank-card payments: the only payments whose terminal can be corrected.
inline constexpr const char* kCardPayment = "{41740619-8817-4BB1-BE9B-A73D693B3D8E}";

class Tfr_ListPaysNewSystem : public vcl::TFrame {
public:
    explicit Tfr_ListPaysNewSystem(vcl::TComponent* owner);
    ~Tfr_ListPaysNewSystem() override;

    // set by the opener
    std::string Login;
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    vcl::TcxDateEdit *cxDateEdit1, *cxDateEdit2;
    vcl::TcxComboBox *cxComboBox1, *cxComboBox2; // kind of payment document, terminal
    vcl::TRzButton *cxButton1, *cxButton2;      // "Смотреть", "в Excel"
    vcl::TCheckBox* RzCheckBox1;                 // "Показывать суммы по типам платежей"
    vcl::TDBGridEh *DBGridEh1, *DBGridEh2;
    vcl::TRzPanel *rzSumPanel, *RzPanel2;
    vcl::TRzLabel* RzBackground11; // the totals panel's close glyph
    vcl::TPopupMenu *pmGrid, *pmExcel;
    vcl::TMenuItem *N1, *N2, *N3;
    vcl::TImageList* ImageList2; // 13: the payment belongs to a daily summary report
    data::TClientDataSet *clListAllPays, *clsumPayDs;
    common::TmySQL_Work& SQLWork() { return *work_; }

    void LoadCaption();
    void LoadFilters();
    void LoadPayments();
    // The list statement for the dates and the chosen filters.
    std::string PaymentsStatement() const;
    bool ListLoaded() const { return loaded_; }
    void ExportSimplified();
    void ExportExpanded();
    // The correction of the current payment's terminal; nothing for a payment of another type.
    void CorrectTerminal();
    void ShowTotals(bool visible);

    // The key of a filter item (the first string of its list); "" for "- не учитывать -".
    static std::string ItemKey(const vcl::TcxComboBox& box);
    std::string PeriodBegin() const;
    std::string PeriodEnd() const;

private:
    static const vcl::TMethodTable<Tfr_ListPaysNewSystem>& Methods();
    void cxButton1Click(vcl::TObject*);
    void cxButton2Click(vcl::TObject*);
    void N1Click(vcl::TObject*);
    void N2Click(vcl::TObject*);
    void N3Click(vcl::TObject*);
    void RzCheckBox1Click(vcl::TObject*);
    void RzPanel2MouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int);
    void RzBackground11Click(vcl::TObject*);
    void DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    void Export(bool expanded);

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_;
    bool loaded_ = false;
};

} // namespace frontdesk
