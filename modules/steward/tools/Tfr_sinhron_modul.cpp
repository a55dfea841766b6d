#include "modules/steward/tools/Tfr_sinhron_modul.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/FieldTypes.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <exception>

namespace steward {

namespace {

data::TClientDataSet* SyncDataSetOf(vcl::TComponent& owner, const std::string& name) {
    return &vcl::FindAs<vcl::TClientDataSetComponent>(owner, name)->DataSet();
}

std::string SyncBracketed(const std::string& name) {
    return "[" + rtl::StringReplace(name, "]", "]]", rtl::rfReplaceAll) + "]";
}

// The types whose size the field list keeps.
bool KeepsSize(data::TFieldType t) {
    using F = data::TFieldType;
    return t == F::ftString || t == F::ftBytes || t == F::ftVarBytes || t == F::ftAutoInc || t == F::ftBlob ||
           t == F::ftMemo || t == F::ftGraphic || t == F::ftVariant || t == F::ftInterface;
}

// Copies every column of the packet's current row into the list's new row by name, posts it.
void CopyRow(data::TClientDataSet& packet, data::TClientDataSet& list) {
    list.Append();
    for (int i = 0; i < packet.Fields().Count(); ++i) {
        const data::TField& from = packet.Fields()[i];
        list.FieldByName(from.FieldName()).SetAsVariant(from.AsVariant());
    }
    list.Post();
}

} // namespace

Tfr_sinhron_modul::Tfr_sinhron_modul(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_sinhron_modul.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    RzToolButton1 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton1");
    RzToolButton2 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton2");
    RzToolButton3 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton3");
    RzToolButton4 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton4");
    gridTables = vcl::FindAs<vcl::TDBGridEh>(*this, "gridTables");
    gridFields = vcl::FindAs<vcl::TDBGridEh>(*this, "gridFields");
    pnFields = vcl::FindAs<vcl::TPanel>(*this, "pnFields");
    clbSource = vcl::FindAs<vcl::TCheckListBox>(*this, "clbSource");
    RzButton1 = vcl::FindAs<vcl::TButton>(*this, "RzButton1");
    N00001 = vcl::FindAs<vcl::TMenuItem>(*this, "N00001");
    N2 = vcl::FindAs<vcl::TMenuItem>(*this, "N2");
    clListTabDs = SyncDataSetOf(*this, "clListTabDs");
    clListFldsTabs = SyncDataSetOf(*this, "clListFldsTabs");

    // the floating panel lies over the grids and is moved by its caption bar
    pnFields->BringToFront();
    vcl::FindAs<vcl::TPanel>(*this, "pnFieldsCaption")->OnMouseDown =
        [this](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            if (b != vcl::mbLeft) return;
            vcl::ReleaseCapture();
            pnFields->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
        };
    RzToolButton3->OnClick = [this](vcl::TObject*) { ExportConfiguration(); };
    RzToolButton4->OnClick = [this](vcl::TObject*) { LoadConfiguration(); };
    RzButton1->OnClick = [this](vcl::TObject*) { WriteCheckedFields(); };
    N00001->OnClick = [this](vcl::TObject*) { LoadSourceFields(); };
    N2->OnClick = [this](vcl::TObject*) { DeleteField(); };

    clListTabDs->AfterPost = [this](data::TDataSet&) { SaveRow(*clListTabDs); };
    clListFldsTabs->BeforePost = [this](data::TDataSet&) {
        if (clListFldsTabs->State() == data::TDataSetState::dsInsert && clListTabDs->Active() && !clListTabDs->IsEmpty())
            clListFldsTabs->FieldByName("gl_idtable").SetAsVariant(clListTabDs->FieldByName("gl_idtable").AsVariant());
    };
    clListFldsTabs->AfterPost = [this](data::TDataSet&) { SaveRow(*clListFldsTabs); };
    clListTabDs->AfterScroll = [this](data::TDataSet&) {
        if (!attached_ || saving_) return;
        const std::string key = clListTabDs->IsEmpty() ? std::string() : clListTabDs->FieldByName("gl_idtable").AsString();
        if (key != currentTable_) LoadFields();
    };
}

Tfr_sinhron_modul::~Tfr_sinhron_modul() = default;

void Tfr_sinhron_modul::SaveRow(data::TClientDataSet& ds) {
    if (saving_) return;
    saving_ = true;
    try {
        if (ds.ApplyUpdates(-1) > 0) ds.UndoLastChange(true);
    } catch (const std::exception&) {
        ds.UndoLastChange(true);
    }
    try {
        ds.Refresh();
    } catch (const std::exception&) {
    }
    saving_ = false;
}

void Tfr_sinhron_modul::Exec(const std::string& datasetName, const std::string& sql) {
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(RemoteServer);
    work.MakeProvider(datasetName);
    data::TClientDataSet ds;
    ds.SetRemoteServer(RemoteServer);
    ds.SetProviderName("ds" + datasetName);
    ds.SetCommandText(sql);
    ds.Execute();
}

namespace {
void OpenMade(remote::TCustomRemoteServer* server, data::TClientDataSet& ds, const std::string& datasetName,
              const std::string& sql) {
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server);
    work.MakeProvider(datasetName);
    ds.Close();
    ds.SetRemoteServer(server);
    ds.SetProviderName("ds" + datasetName);
    ds.SetCommandText(sql);
    ds.Open();
}
} // namespace

void Tfr_sinhron_modul::LoadTables() {
    try {
        OpenMade(RemoteServer, *clListTabDs, "clListTabDs", "select * from glob_tablelist");
    } catch (const std::exception&) {
        vcl::MessageDlg("Внимание! Это не глобальная конфигурация!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    attached_ = true;
    LoadFields();
}

void Tfr_sinhron_modul::LoadFields() {
    currentTable_ = clListTabDs->IsEmpty() ? std::string() : clListTabDs->FieldByName("gl_idtable").AsString();
    OpenMade(RemoteServer, *clListFldsTabs, "clListFldsTabs",
             "select * from glob_fieldlist where gl_idtable = " + rtl::QuotedStr(currentTable_) + " order by recn");
}

std::optional<std::string> Tfr_sinhron_modul::SourceTable() {
    if (!clListTabDs->Active() || clListTabDs->IsEmpty()) return std::nullopt;
    std::string typed = rtl::Trim(clListTabDs->FieldByName("table_source").AsString());
    std::string schema, name = typed;
    if (const auto dot = typed.find('.'); dot != std::string::npos) {
        schema = typed.substr(0, dot);
        name = typed.substr(dot + 1);
    }
    auto bare = [](std::string s) {
        s = rtl::Trim(s);
        if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
        return s;
    };
    schema = bare(schema);
    name = bare(name);
    data::TClientDataSet catalog;
    std::string where = "TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME = " + rtl::QuotedStr(name);
    if (!schema.empty()) where += " AND TABLE_SCHEMA = " + rtl::QuotedStr(schema);
    OpenMade(RemoteServer, catalog, "cllfdtsee",
             "select TABLE_SCHEMA, TABLE_NAME from INFORMATION_SCHEMA.TABLES where " + where +
                 " order by case when TABLE_SCHEMA = 'dbo' then 0 else 1 end");
    if (name.empty() || catalog.IsEmpty()) {
        vcl::MessageDlg("Таблица источника \"" + typed + "\" не найдена в базе данных", vcl::mtError, vcl::mbOK);
        return std::nullopt;
    }
    return SyncBracketed(catalog.FieldByName("TABLE_SCHEMA").AsString()) + "." +
           SyncBracketed(catalog.FieldByName("TABLE_NAME").AsString());
}

void Tfr_sinhron_modul::LoadSourceFields() {
    const auto table = SourceTable();
    if (!table) return;
    data::TClientDataSet columns;
    OpenMade(RemoteServer, columns, "cllfdtsee", "select top 0 * from " + *table);
    clbSource->Clear();
    for (int i = 0; i < columns.Fields().Count(); ++i) clbSource->Items().Add(columns.Fields()[i].FieldName());
}

void Tfr_sinhron_modul::FieldTypeName(const data::TField& field, std::string& typeName, int& size) {
    typeName = std::string(data::FieldTypeName(field.DataType()));
    size = KeepsSize(field.DataType()) ? field.Size() : 0;
}

void Tfr_sinhron_modul::WriteCheckedFields() {
    bool any = false;
    for (int i = 0; i < clbSource->Items().Count(); ++i) any = any || clbSource->Checked(i);
    if (any) {
        const auto table = SourceTable();
        if (!table) return;
        data::TClientDataSet first;
        OpenMade(RemoteServer, first, "cllopprdof", "select top 1 * from " + *table);
        const std::string entry = clListTabDs->FieldByName("gl_idtable").AsString();
        for (int i = 0; i < clbSource->Items().Count(); ++i) {
            if (!clbSource->Checked(i)) continue;
            const std::string name = clbSource->Items().Strings(i);
            const data::TField* field = first.FindField(name);
            if (!field) continue;
            std::string type;
            int size = 0;
            FieldTypeName(*field, type, size);
            Exec("clpdfwersver", "EXEC dbo.pr_ins_globalfields " + rtl::QuotedStr(entry) + ", " +
                                     common::TmySQL_Work::QuotedN(name) + ", " + rtl::QuotedStr(type) + ", " +
                                     std::to_string(size));
        }
    }
    clListFldsTabs->Refresh();
}

void Tfr_sinhron_modul::DeleteField() {
    if (!clListFldsTabs->Active() || clListFldsTabs->IsEmpty()) return;
    Exec("cllopprdof", "delete from glob_fieldlist where gl_idfield = " +
                           rtl::QuotedStr(clListFldsTabs->FieldByName("gl_idfield").AsString()));
    clListFldsTabs->Refresh();
}

void Tfr_sinhron_modul::ExportConfiguration() {
    data::TClientDataSet file;
    file.FieldDefs().Add("iddata", data::TFieldType::ftInteger);
    file.FieldDefs().Add("namedata", data::TFieldType::ftString, 100);
    file.FieldDefs().Add("blobdata", data::TFieldType::ftBlob);
    file.CreateDataSet();
    const struct {
        int id;
        const char* name;
        const char* sql;
    } rows[] = {{1, "Список таблиц", "select * from glob_tablelist"}, {2, "Список полей", "select * from glob_fieldlist"}};
    for (const auto& r : rows) {
        data::TClientDataSet list;
        OpenMade(RemoteServer, list, "clglconfigsee", r.sql);
        file.Append();
        file.FieldByName("iddata").SetAsInteger(r.id);
        file.FieldByName("namedata").SetAsString(r.name);
        file.FieldByName("blobdata").SetAsBytes(list.SaveToBytes(false));
        file.Post();
    }
    vcl::TSaveDialog dialog(this);
    dialog.SetFileName("config_gldata.xml");
    dialog.SetFilter("Конфигурация (*.xml)|*.xml|Все файлы|*.*");
    if (!dialog.Execute()) return;
    file.SaveToFile(dialog.FileName());
}

void Tfr_sinhron_modul::LoadConfiguration() {
    vcl::TOpenDialog dialog(this);
    dialog.SetFileName("config_gldata.xml");
    dialog.SetFilter("Конфигурация (*.xml)|*.xml|Все файлы|*.*");
    if (!dialog.Execute()) return;
    data::TClientDataSet file;
    file.LoadFromFile(dialog.FileName());
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(RemoteServer);
    work.MakeProvider("cldatconv");
    work.MakeProvider("cldetdtcon");
    data::TClientDataSet tables, fields;
    for (auto [ds, provider, sql] : {std::tuple{&tables, "dscldatconv", "select * from loc_tablelist"},
                                     std::tuple{&fields, "dscldetdtcon", "select * from loc_fieldlist"}}) {
        ds->SetRemoteServer(RemoteServer);
        ds->SetProviderName(provider);
        ds->SetCommandText(sql);
        ds->Open();
        while (!ds->IsEmpty()) ds->Delete(); // pending until the section applies
    }
    for (file.First(); !file.Eof(); file.Next()) {
        const int id = file.FieldByName("iddata").AsInteger();
        if (id != 1 && id != 2) continue;
        data::TClientDataSet& local = id == 1 ? tables : fields;
        data::TClientDataSet packet;
        packet.LoadFromBytes(file.FieldByName("blobdata").AsBytes());
        for (packet.First(); !packet.Eof(); packet.Next()) CopyRow(packet, local);
        if (local.ApplyUpdates(-1) > 0) local.UndoLastChange(true);
    }
}

void RegisterSyncConfiguration() {
    common::RegisterFrameMaker("steward", "Tfr_sinhron_modul", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* f = new Tfr_sinhron_modul(&parent);
        f->RemoteServer = c.Server;
        f->LoadTables();
        return static_cast<vcl::TControl*>(f);
    });
}

namespace {
const bool sinhronRegistered = [] {
    RegisterSyncConfiguration();
    return true;
}();
} // namespace

} // namespace steward
