#pragma once
// Two small pages of a visit document that edit fields of its header row, written by the document's own
// save: the diagnostics plan with the procedures done (`Tfr_PlanDiagnostiki`) and the feeding
// recommendation (`Tfr_REcomKormleniePonvel`). Each docks into its owner, filling it.

#include "vcl/Forms.h"

#include <memory>

namespace data {
class TDataSource;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TcxDBMemo;
}

namespace clientcards {

class Tfr_PlanDiagnostiki : public vcl::TFrame {
public:
    explicit Tfr_PlanDiagnostiki(vcl::TComponent* owner);
    ~Tfr_PlanDiagnostiki() override;
    // Bound by the host to the header row (txt_plandiagnost, txt_vypprocedures).
    data::TDataSource* dsDocInfo() const { return header_.get(); }
    vcl::TcxDBMemo* mmPlan;       // "План диагностики"
    vcl::TcxDBMemo* mmProcedures; // "Выполненные процедуры"

private:
    std::unique_ptr<data::TDataSource> header_;
};

class Tfr_REcomKormleniePonvel : public vcl::TFrame {
public:
    explicit Tfr_REcomKormleniePonvel(vcl::TComponent* owner);
    ~Tfr_REcomKormleniePonvel() override;
    // Held for the host; the frame reads nothing through it.
    void SetRemoteServer(remote::TCustomRemoteServer* server) { server_ = server; }
    // Bound by the host to the header row (recom_korm).
    data::TDataSource* dsDoc() const { return header_.get(); }
    vcl::TcxDBMemo* mmKorm;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<data::TDataSource> header_;
};

} // namespace clientcards
