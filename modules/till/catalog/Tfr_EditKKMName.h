#pragma once
// Tfr_EditKKMName: the edit panel of a register model (Tfr_SettingsKKMList.h): its name and description, the
// module it serves, the cashier's name and INN, bound through dsMainData to the row being edited; "Настроить
// ккм" opens the driver's settings, RzLabel2 shows the serial number read from them.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>

namespace data {
class TDataSource;
}
namespace vcl {
class TRzButton;
class TRzLabel;
class TcxDBTextEdit;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace till {

class Tfr_EditKKMName : public vcl::TFrame {
public:
    explicit Tfr_EditKKMName(vcl::TComponent* owner);
    ~Tfr_EditKKMName() override;

    data::TDataSource* dsMainData = nullptr;
    vcl::TcxDBTextEdit* edDiscribtion = nullptr;
    vcl::TcxDBTextEdit* edModul = nullptr;
    vcl::TcxDBTextEdit* edUserName = nullptr;
    vcl::TcxDBTextEdit* edUserInn = nullptr;
    vcl::TRzButton* RzButton1 = nullptr;
    vcl::TRzLabel* RzLabel2 = nullptr;
    common::TmySQL_Work& Work() { return *work_; }

private:
    std::unique_ptr<common::TmySQL_Work> work_;
};

} // namespace till
