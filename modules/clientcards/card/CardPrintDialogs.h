#pragma once
// The three small dialogs of the card toolbar's prints: the print mode (Tfr_getIdPrintKart), the
// documents to print (TFr_Spisok_docs, the rows of dbo.mkt_listdocs) and a period (Tfr_periodSet, today
// in both dates). On a plain form the frame sizes and captions it and fills it.

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRadioGroup;
class TRzButton;
class TRzCheckList;
class TcxDateEdit;
template <class Form> class TMethodTable;
} // namespace vcl

namespace clientcards {

class Tfr_getIdPrintKart : public vcl::TFrame {
public:
    explicit Tfr_getIdPrintKart(vcl::TComponent* owner);
    vcl::TRadioGroup* RzRadioGroup1; // "Режим печати": 0 "Стандартная форма", 1 "Пользовательский шаблон"
    vcl::TRzButton* RzButton1;       // "ОК"
    void RzButton1Click(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_getIdPrintKart>& Methods();
};

class TFr_Spisok_docs : public vcl::TFrame {
public:
    explicit TFr_Spisok_docs(vcl::TComponent* owner);
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    vcl::TRzCheckList* RzCheckList1;
    vcl::TRzButton* RzButton1; // "Печать"
    vcl::TRzButton* RzButton2; // "Отмена"
    std::vector<int> Ids, Chosen;
    void LoadDocuments();
    void CollectChosen();
    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<TFr_Spisok_docs>& Methods();
};

class Tfr_periodSet : public vcl::TFrame {
public:
    explicit Tfr_periodSet(vcl::TComponent* owner);
    vcl::TcxDateEdit* cxDateEdit1; // "Дата начала"
    vcl::TcxDateEdit* cxDateEdit2; // "Дата окончания"
    vcl::TRzButton* RzButton1;     // "ОК"
    vcl::TRzButton* RzButton2;     // "Отмена"
    rtl::TDateTime BeginDate() const;
    rtl::TDateTime EndDate() const;
    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_periodSet>& Methods();
};

} // namespace clientcards
