#pragma once
// The edit panels that the card's list screens of directions, prescriptions and recommendation templates
// show in their pop-up edit panel: captioned data-aware editors over data sources that their users bind
// (the row edited, and the lists of the look-ups). Each docks into its owner, filling its client area;
// the panels carry no logic of their own.

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TDataSource;
}
namespace remote {
class TCustomRemoteServer;
}
namespace rtl {
class TStringList;
}
namespace vcl {
class TLabel;
class TcxDBCheckBox;
class TcxDBLookupComboBox;
class TcxDBMemo;
class TcxDBTextEdit;
} // namespace vcl

namespace common {
class TmySQL_Work;
}

namespace clientcards {

// A direction (referral): its kind, a comment and the doctor who opened it.
class Tfruser_EditNaprav : public vcl::TFrame {
public:
    explicit Tfruser_EditNaprav(vcl::TComponent* owner);
    ~Tfruser_EditNaprav() override;
    data::TDataSource* dsMainData() const { return main_.get(); }
    data::TDataSource* dsSpKindNaprav() const { return kinds_.get(); }
    data::TDataSource* dsclListDoctrs() const { return doctors_.get(); }
    // "Тип направления": the key, list field and list source are set by the panel's user.
    vcl::TcxDBLookupComboBox* lcKind;
    vcl::TcxDBMemo* mmComments; // "Комментарий"
    // "Инициатор направления" over dsclListDoctrs.
    vcl::TcxDBLookupComboBox* lcDoctorOpen;

private:
    std::unique_ptr<data::TDataSource> main_, kinds_, doctors_;
};

// The closing of a direction: "Врач, закрывающий направление".
class Tfruser_ConfermNaprav : public vcl::TFrame {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 130;
    explicit Tfruser_ConfermNaprav(vcl::TComponent* owner);
    ~Tfruser_ConfermNaprav() override;
    data::TDataSource* dsMainData() const { return main_.get(); }
    data::TDataSource* dsclListDoctrs() const { return doctors_.get(); }
    // Bound by the panel's user (id_doctor_close, key idDoctor, list NameDoc).
    vcl::TcxDBLookupComboBox* lcDoctorClose;

private:
    std::unique_ptr<data::TDataSource> main_, doctors_;
};

// A prescription form (a row of repl_drug_prescription_forms); the look-ups' list sources are set by the
// prescriptions list.
class Tfr_edit_Prescription : public vcl::TFrame {
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 420;
    // A column of the trade-name look-up's list.
    struct ListColumn {
        std::string Field;
        std::string Caption;
        int Width;
        int MinWidth;
    };
    explicit Tfr_edit_Prescription(vcl::TComponent* owner);
    ~Tfr_edit_Prescription() override;
    data::TDataSource* dsMainD() const { return main_.get(); }
    // "Торговое наименование": key id_trade_name_drug, shown as its name and registration number.
    vcl::TcxDBLookupComboBox* lcTradeName;
    const std::vector<ListColumn>& TradeNameColumns() const { return tradeNameColumns_; }
    vcl::TcxDBTextEdit* edDosage;          // "Дозировка"
    vcl::TcxDBTextEdit* edDose;            // "Доза"
    vcl::TcxDBTextEdit* edFrequency;       // "Частота"
    vcl::TcxDBTextEdit* edDuration;        // "Длительность"
    vcl::TcxDBTextEdit* edApplicationTime; // "Время применения"
    vcl::TcxDBMemo* mmMethod;              // "Способ применения"
    vcl::TcxDBLookupComboBox* lcDoctor;    // "Выдал:"
    vcl::TcxDBLookupComboBox* lcUrgent;
    vcl::TcxDBLookupComboBox* lcRelativeFeeding;

private:
    std::unique_ptr<data::TDataSource> main_;
    std::vector<ListColumn> tradeNameColumns_;
};

// The topic of a recommendation template and its personal-use flag. Made on a form, it sizes the form to
// itself + 20 wide and + 30 high, centres it on the main form and captions it.
class Tfr_newrec : public vcl::TFrame {
public:
    static constexpr const char* kFormCaption = "Ввод/Редактирование личной рекомендации";
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 110;
    explicit Tfr_newrec(vcl::TComponent* owner);
    ~Tfr_newrec() override;
    // Held for the frame's user; the frame reads nothing through them.
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    rtl::TStringList& Lines() { return *lines_; }
    common::TmySQL_Work& Worker() { return *work_; }
    data::TDataSource* dsMainData() const { return main_.get(); }
    vcl::TcxDBTextEdit* edTopic;  // "Тема рекомендации"
    vcl::TcxDBCheckBox* chkSelf;  // "Для личного пользования"
    vcl::TLabel* lbRecommendation; // "Рекомендация", no editor

private:
    std::unique_ptr<data::TDataSource> main_;
    std::unique_ptr<rtl::TStringList> lines_;
    common::TmySQL_Work* work_;
};

} // namespace clientcards
