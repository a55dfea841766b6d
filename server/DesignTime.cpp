/*
 * Builds the server's fixed set of data sets and providers from one table and gives some providers
 * handlers that keep pictures in files instead of in the database. When records are read, the
 * handlers fill blob fields with files from the image folder or with thumbnails made from them.
 * When changes come back, they pass the picture bytes to the stage of BlobFiles and then null the
 * blob fields, so the bytes are not left in the delta. AddDesignTimeComponents drives this row by
 * row: data set, provider, options, handlers. The handlers share the image folder setting, the
 * stage and the server's LastRequestedDocument.
 */
#include "server/DesignTime.h"

#include "ado/TADOQuery.h"
#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "server/BlobFiles.h"
#include "server/PelmoServer.h"

#include <cctype>
#include <filesystem>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Decides how a provider gets its data: a query whose statement the client sends, a query with the
// statement given here, a whole table, or no data set at all.
enum class Kind { ClientQuery, FixedQuery, Table, None };

// One row of the table. The pointers refer to string literals, so they stay valid for the life of
// the program. An empty text means that the client supplies the statement.
struct Spec {
    const char* provider;
    const char* dataSet;
    Kind kind;
    const char* text; // the fixed statement or the table
    unsigned options;
};

// Goes with the ClientQuery rows, which have no statement of their own; the fixed queries and
// tables are set up without it, so their statement does not come from the client.
constexpr unsigned kText = data::poAllowCommandText;
// Leaves blob contents out of the data packets until the client asks for them.
constexpr unsigned kBlobs = data::poFetchBlobsOnDemand;

// The single source for both the provider names and the components. A new provider needs a row
// here, and also a branch in AttachHandlers if it has to exchange files.
const std::vector<Spec>& Specs() {
    static const std::vector<Spec> specs = {
        {"dsqListFilials", "qListFilials", Kind::ClientQuery, "", kText},
        {"dstabtest", "tabtest", Kind::Table, "mkuser", 0},
        {"dssqllist", "sqllist", Kind::ClientQuery, "", kText},
        {"dsqClients", "qClients", Kind::ClientQuery, "", kText},
        {"dsqv_towns", "qv_towns", Kind::FixedQuery, "SELECT DISTINCT *\nFROM v_towns", 0},
        {"dsqv_sposob", "qv_sposob", Kind::FixedQuery, "SELECT *\nFROM v_sposob", 0},
        {"dsqv_typeclienta", "qv_typeclienta", Kind::FixedQuery, "SELECT *\nFROM v_typeclienta", 0},
        {"dsqv_viddocum", "qv_viddocum", Kind::FixedQuery, "SELECT *\nFROM v_viddocum", 0},
        {"dsqv_pol", "qv_pol", Kind::FixedQuery, "SELECT *\nFROM v_pol", 0},
        {"dsqv_color", "qv_color", Kind::FixedQuery, "SELECT *\nFROM v_color", 0},
        {"dsqv_vid", "qv_vid", Kind::FixedQuery, "SELECT *\nFROM v_vid", 0},
        {"dsqv_poroda", "qv_poroda", Kind::FixedQuery,
         "SELECT *\nFROM v_poroda\nWHERE v_poroda.Id_Vid=:p1\nORDER BY v_poroda.Poroda_Name", 0},
        {"dsqKartOP", "qKartOP", Kind::ClientQuery, "", kText},
        {"dsqKartSQL", "qKartSQL", Kind::ClientQuery, "", kText},
        {"dsqFindVladel", "qFindVladel", Kind::ClientQuery, "", kText},
        {"dsqKartSee", "qKartSee", Kind::FixedQuery, "SELECT *\nFROM v_kart_see\nWHERE v_kart_see.IDKart=:P1",
         0},
        {"dsDocShablone", "DocShablone", Kind::Table, "mk_docshab", 0},
        {"dsShablone", "Shablone", Kind::ClientQuery, "", kText},
        {"dsqInsGraf_sm", "qInsGraf_sm", Kind::ClientQuery, "", kText | kBlobs | data::poAutoRefresh},
        {"dsMK", "ADOTable1", Kind::Table, "mk_listGraf_sm", kBlobs},
        {"dsMKB", "ADOTable2", Kind::Table, "mk_listGraf_bg", kBlobs},
        {"dsST_client", "", Kind::None, "", 0},
        {"_dsqListCabs", "qListCabs", Kind::ClientQuery, "", kText},
        {"dsKart_Perem", "_dsKart_Perem", Kind::ClientQuery, "", kText},
        {"dsKart_Sost", "_dsKart_Sost", Kind::ClientQuery, "", kText},
        {"dsqClientHistory", "qClientHistory", Kind::ClientQuery, "", kText},
        {"dsqSpravoch", "qSpravoch", Kind::ClientQuery, "", kText},
        {"dsZap", "Zap", Kind::ClientQuery, "", kText},
        {"dsqclKartSost", "qclKartSost", Kind::ClientQuery, "", kText},
        {"dsqclKartHistory", "qclKartHistory", Kind::ClientQuery, "", kText},
        {"dsqKV_sostkab1", "qKV_sostkab1", Kind::ClientQuery, "", kText},
        {"dsToothSost", "qToothSost", Kind::ClientQuery, "", kText},
        {"dstempGRF", "tempGRF", Kind::Table, "AA_GRF", 0},
        {"dsReadGRF", "ReadGRF", Kind::ClientQuery, "", kText},
        {"dsReadBigGRF", "ReadBigGRF", Kind::ClientQuery, "", kText},
        {"dsclRentDocum", "grf_small", Kind::ClientQuery, "", kText},
        {"dsclUzi", "grf_uzi", Kind::ClientQuery, "", kText},
        {"dsmkts_small", "mkts_small", Kind::ClientQuery, "", kText | kBlobs},
        {"dsasssss", "asssss", Kind::ClientQuery, "", kText | kBlobs},
    };
    return specs;
}

// Sets fields to null on the current record. On the original values of a modification only blobs are
// cleared: the other originals locate the row.
void NullFields(data::TClientDataSet& ds, std::initializer_list<const char*> names) {
    // Read before Edit, so that it describes the row as it arrived in the delta. For {"GRF",
    // "IsNew"} with a boolean IsNew, an original row loses only GRF, while an inserted or modified
    // row loses both.
    bool original = ds.UpdateStatus() == data::TUpdateStatus::usUnmodified;
    ds.Edit();
    for (const char* n : names)
        if (auto* f = ds.FindField(n); f && (!original || f->IsBlob())) f->Clear();
    ds.Post();
}

std::string Text(data::TClientDataSet& ds, const char* field) {
    return ds.FieldByName(field).AsString();
}

// ---- document scans and ultrasound images ----

struct Pictures {
    TPelmoServer& server;
    bool thumbnails;

    BlobFiles& Blobs() { return server.Blobs(); }
    ServerState& State() { return server.Blobs().State(); }
    fs::path Folder() { return Blobs().Settings().imageFolder; }

    // For code 17 the result is SMALL/sm_17.jpg, the name the dsmkts_small handler reads later, so
    // both places must change together. The try block covers the decoding, the name check and the
    // write.
    void WriteThumbnail(const std::string& code, const std::string& bytes) {
        if (!thumbnails) return;
        try {
            Blobs().Stage().Write(Folder() / "SMALL" / CheckedFileName("sm_" + code + ".jpg"),
                                  Thumbnail(bytes));
        } catch (const std::exception&) {
            // a picture without a thumbnail is still saved
        }
    }

    // Fills GDG row by row. A row whose code gives no plain file name, or whose file cannot be
    // read, is passed over before Edit and keeps what the query delivered.
    void Load(data::TClientDataSet& ds, bool ultrasound) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            std::string name = Text(ds, "DOCUM_CODE") + ".jpg";
            if (!IsPlainFileName(name)) continue;
            fs::path path = Folder() / name;
            if (ultrasound) State().Event("Поиск файла...  " + path.string());
            std::string bytes;
            if (!ReadFileBytes(path, bytes)) continue;
            ds.Edit();
            // IsNew is emptied along with the loading, so a freshly read record does not arrive
            // marked as new.
            if (auto* f = ds.FindField("IsNew")) f->Clear();
            State().ConnectionLine("файл " + path.string());
            State().ConnectionLine(ultrasound ? "Загружаем УЗИ ..." : "Загружаем...");
            ds.FieldByName("GDG").SetAsBytes(std::move(bytes));
            State().ConnectionLine("ок");
            ds.Post();
        }
    }

    // Handles a delta of one record or of one modification, which arrives as two rows: the
    // original values, then the changed ones. Bytes are written first and nulled afterwards,
    // because NullFields destroys them. The cursor ends on the first record.
    void Save(data::TClientDataSet& ds) {
        if (ds.IsEmpty()) return;
        int count = ds.RecordCount();
        auto& ev = State();
        ev.Event("Записей в обновлении " + std::to_string(count));
        auto& stage = Blobs().Stage();
        if (count == 1) {
            ds.First();
            std::string code = Text(ds, "DOCUM_CODE");
            std::string bytes = ds.FieldByName("GDG").AsBytes();
            std::string size = std::to_string(bytes.size());
            ev.Event("Размер потока данных 1 записи " + size + " байт");
            // A record without picture data writes no file, so an existing picture is not replaced
            // by an empty one.
            if (!bytes.empty()) {
                stage.Write(Folder() / CheckedFileName(code + ".jpg"), bytes);
                WriteThumbnail(code, bytes);
            }
            ev.Event("Произвели запись файла на диск Размер 1 записи " + size + " байт");
            NullFields(ds, {"GDG", "IsNew"});
        } else if (IsModificationPair(ds)) {
            ds.First();
            // Taken from the original row and used for both files. With code 17, the old bytes go
            // to OLD/_17.jpg and the new ones to 17.jpg.
            std::string code = Text(ds, "DOCUM_CODE");
            std::string bytes = ds.FieldByName("GDG").AsBytes();
            ev.Event(code + " 2 Размер потока данных 1 записи " + std::to_string(bytes.size()) + " байт");
            if (!bytes.empty()) {
                // The previous picture is saved from the bytes the client sent back in the
                // original row, not from the file on disk.
                stage.Write(Folder() / "OLD" / CheckedFileName("_" + code + ".jpg"), bytes);
                ev.Event("Произвели запись старого файла на диск Размер 1 записи " +
                         std::to_string(bytes.size()) + " байт");
            }
            NullFields(ds, {"GDG", "IsNew"});
            ds.Next();
            auto& gdg = ds.FieldByName("GDG");
            // A modified row carries only the fields that were changed. If just another column was
            // edited, GDG is unassigned, bytes stays empty, and neither the picture nor its
            // thumbnail is rewritten.
            bytes = gdg.IsAssigned() ? gdg.AsBytes() : std::string();
            ev.Event(code + " 2 Размер потока данных 2 записи " + std::to_string(bytes.size()) + " байт");
            if (!bytes.empty()) {
                stage.Write(Folder() / CheckedFileName(code + ".jpg"), bytes);
                ev.Event("Произвели запись нового файла \"" + code + "\" на диск Размер 2 записи " +
                         std::to_string(bytes.size()) + " байт");
                WriteThumbnail(code, bytes);
            }
            NullFields(ds, {"GDG", "IsNew"});
            ds.First();
        }
    }
};

// ---- graph pictures ----

void ReadGraphs(TPelmoServer& server, data::TClientDataSet& ds, bool whole) {
    fs::path folder = server.Blobs().Settings().imageFolder;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string name = Text(ds, "PTT");
        if (!IsPlainFileName(name)) continue;
        std::string bytes;
        if (!ReadFileBytes(folder / name, bytes)) continue;
        if (!whole) {
            try {
                bytes = Thumbnail(bytes);
            } catch (const std::exception&) {
                // A file that cannot be turned into a thumbnail leaves the row unedited instead of
                // failing the whole request.
                continue;
            }
        }
        ds.Edit();
        if (!whole)
            if (auto* f = ds.FindField("IsNew")) f->Clear();
        ds.FieldByName("GRF").SetAsBytes(std::move(bytes));
        ds.Post();
    }
}

// A field's value as the change leaves it: the new value of a modified row when it carries one, else
// the original (the record before).
struct Effective {
    bool isNew = false;
    std::string name, bytes;
};

// Writes the graph files of a delta that may hold many records. Each modified row is completed
// from the original row just before it, so the rows must be walked in delta order. A file is
// written only when the effective IsNew is true.
void SaveGraphs(TPelmoServer& server, data::TClientDataSet& ds) {
    fs::path folder = server.Blobs().Settings().imageFolder;
    Effective original;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* isNew = ds.FindField("IsNew");
        auto& grf = ds.FieldByName("GRF");
        auto& ptt = ds.FieldByName("PTT");
        Effective e;
        bool modified = ds.UpdateStatus() == data::TUpdateStatus::usModified;
        // Example: the original row has IsNew true and PTT "a.jpg", and the change assigns only
        // GRF. IsNew and the name then come from the original and the bytes from the change, so
        // a.jpg gets the new picture. A missing or null IsNew counts as false.
        e.isNew = modified && isNew && !isNew->IsAssigned() ? original.isNew
                                                            : isNew && !isNew->IsNull() && isNew->AsBoolean();
        e.name = modified && !ptt.IsAssigned() ? original.name : ptt.AsString();
        e.bytes = modified && !grf.IsAssigned() ? original.bytes : grf.AsBytes();
        bool isOriginal = ds.UpdateStatus() == data::TUpdateStatus::usUnmodified;
        // The values are copied before NullFields clears GRF on this row; the next row could not
        // recover them otherwise.
        if (isOriginal)
            original = e; // the values before a change: the next record says what is written
        else if (e.isNew) {
            // the file belongs to this record's change: a failing change drops only its own file
            server.Blobs().Stage().SetRecords(ds.RecNo(), ds.RecNo());
            server.Blobs().Stage().Write(folder / CheckedFileName(e.name), e.bytes);
        }
        // Runs for original rows as well, and for rows that wrote no file, so the picture bytes
        // are dropped from the whole delta.
        NullFields(ds, {"GRF", "IsNew"});
    }
    // Ends the tie to a single record set by SetRecords above; without it, later writes would
    // still be attributed to the last graph's row.
    server.Blobs().Stage().WholeDelta();
    ds.First();
}

// The picture of a changed row of AA_GRF: the new value of a modification, else the row's own.
void SaveTempGraph(TPelmoServer& server, data::TClientDataSet& ds) {
    if (ds.IsEmpty()) return;
    ds.First();
    // Read before moving on, so for a modification the file name is the one in the original row.
    std::string name = Text(ds, "PATH");
    bool modified = IsModificationPair(ds);
    if (modified) ds.Next();
    auto& grf = ds.FieldByName("GRF");
    // A change that leaves the picture alone, or sets it to null, writes nothing and the existing
    // file stays.
    if (grf.IsAssigned() && !grf.IsNull())
        server.Blobs().Stage().Write(server.Blobs().Settings().imageFolder / CheckedFileName(name),
                                     grf.AsBytes());
    // Both rows of a modification may hold bytes. The changed row is cleared first, and only if it
    // carries GRF; then the cursor returns to the original row for the clearing below.
    if (modified) {
        if (grf.IsAssigned()) NullFields(ds, {"GRF"});
        ds.First();
    }
    NullFields(ds, {"GRF"}); // the current record
    ds.First();
}

// Chooses the handlers by provider name, ignoring case; providers not named here work without any.
// The handlers keep a plain pointer to the server, so they must not run after it is destroyed.
void AttachHandlers(TPelmoServer& server, const std::string& name, data::TDataSetProvider& p) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char may hold.
    auto lower = [](std::string s) {
        for (auto& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string n = lower(name);
    TPelmoServer* self = &server;
    if (n == "dsclrentdocum" || n == "dscluzi") {
        // Separates the two providers that share this code: scans get thumbnails and the request
        // and error handlers, while ultrasound images get only loading and saving, with their own
        // event texts.
        bool scans = n == "dsclrentdocum";
        p.OnGetData = [self, scans](data::TDataSetProvider&, data::TClientDataSet& ds) {
            Pictures{*self, scans}.Load(ds, !scans);
        };
        p.OnUpdateData = [self, scans](data::TDataSetProvider&, data::TClientDataSet& ds) {
            Pictures{*self, scans}.Save(ds);
        };
        if (scans) {
            // The client passes the document code as owner data. It is kept on the server object
            // because the handler that runs after the read has to answer with it.
            p.BeforeGetRecords = [self](data::TDataSetProvider&, rtl::Variant& owner) {
                std::string code = owner.IsEmpty() || owner.IsNull() ? std::string() : owner.AsString();
                self->Blobs().State().Event("Запрос на документ:" + code);
                self->LastRequestedDocument = code;
            };
            p.AfterGetRecords = [self](data::TDataSetProvider&, rtl::Variant& owner) {
                // Relies on the handler above having run for the same request: code "17" goes back
                // as "17!!!", and an empty request as "!!!".
                owner = rtl::Variant(self->LastRequestedDocument + "!!!");
            };
            p.OnUpdateError = [self](data::TDataSetProvider&, data::TClientDataSet& ds, data::EUpdateError& e,
                                     data::TUpdateKind kind, data::TResolverResponse&) {
                // Reports failed modifications only. The resolver's response is not touched, so
                // these lines do not change how the error is resolved.
                if (kind != data::TUpdateKind::ukModify) return;
                auto& ev = self->Blobs().State();
                if (e.ErrorCode() == 1) {
                    ev.Event("Оригинальная запись была изменена первоначально !!!");
                    ev.Event("Число записей: " + std::to_string(ds.RecordCount()));
                }
                ev.Event("Ошибка обновления Blob-полей ");
            };
        }
    } else if (n == "dsmkts_small") {
        // Reads the stored small pictures rather than the full ones. Unlike Pictures::Load, it
        // edits every row: where there is no usable picture, GDG is cleared, so the client gets
        // null instead of the column's own content.
        p.OnGetData = [self](data::TDataSetProvider&, data::TClientDataSet& ds) {
            fs::path folder = self->Blobs().Settings().imageFolder / "SMALL";
            for (ds.First(); !ds.Eof(); ds.Next()) {
                std::string name = "sm_" + Text(ds, "DOCUM_CODE") + ".jpg";
                std::string bytes;
                bool ok = IsPlainFileName(name) && ReadFileBytes(folder / name, bytes);
                if (ok) {
                    try {
                        // The stored file is put through Thumbnail again, so a file that cannot be
                        // decoded as a picture counts as absent.
                        bytes = Thumbnail(bytes);
                    } catch (const std::exception&) {
                        ok = false;
                    }
                }
                ds.Edit();
                if (ok)
                    ds.FieldByName("GDG").SetAsBytes(std::move(bytes));
                else
                    ds.FieldByName("GDG").Clear();
                ds.Post();
            }
        };
    } else if (n == "dsreadgrf") {
        // Rows are located by their key and the original values of the changed fields, which is
        // why NullFields must spare the originals that are not blobs.
        p.SetUpdateMode(data::TUpdateMode::upWhereChanged);
        p.OnGetData = [self](data::TDataSetProvider&, data::TClientDataSet& ds) {
            ReadGraphs(*self, ds, false);
        };
        p.OnUpdateData = [self](data::TDataSetProvider&, data::TClientDataSet& ds) { SaveGraphs(*self, ds); };
    } else if (n == "dsreadbiggrf") {
        // Delivers full-size pictures and has no update handler; graph files are saved through
        // dsreadgrf.
        p.OnGetData = [self](data::TDataSetProvider&, data::TClientDataSet& ds) {
            ReadGraphs(*self, ds, true);
        };
    } else if (n == "dstempgrf") {
        p.OnUpdateData = [self](data::TDataSetProvider&, data::TClientDataSet& ds) {
            SaveTempGraph(*self, ds);
        };
    } else if (n == "dsqkartop") {
        // Changes are applied through the provider's data set instead of by statements the
        // provider generates itself.
        p.SetResolveToDataSet(true);
    }
}

} // namespace

// Lists the providers in table order. The list is built on the first call and lives until the
// program ends, so callers may keep the reference.
const std::vector<std::string>& DesignTimeProviderNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& s : Specs())
            out.emplace_back(s.provider);
        return out;
    }();
    return names;
}

// Creates the components on the given server in table order. The data set comes first, since its
// provider is created with a pointer to it.
void AddDesignTimeComponents(TPelmoServer& server) {
    for (const auto& s : Specs()) {
        data::TDataSet* dataSet = nullptr;
        switch (s.kind) {
        case Kind::ClientQuery:
            dataSet = &server.AddDesignQuery(s.dataSet);
            break;
        case Kind::FixedQuery: {
            auto& q = server.AddDesignQuery(s.dataSet);
            // The text must be set before the parameters are looked up, because they are derived
            // from the names in the statement.
            q.SQL().SetText(s.text);
            // The data set's name is tested as well because the two parameter names differ only in
            // case: p1 of qv_poroda is an integer, P1 of qKartSee a string.
            if (auto* p = q.Parameters().FindParam("p1"); p && std::string(s.dataSet) == "qv_poroda")
                p->DataType = data::TFieldType::ftInteger;
            if (auto* p = q.Parameters().FindParam("P1"); p && std::string(s.dataSet) == "qKartSee")
                p->DataType = data::TFieldType::ftString;
            dataSet = &q;
            break;
        }
        case Kind::Table:
            dataSet = &server.AddDesignTable(s.dataSet, s.text);
            break;
        case Kind::None:
            break;
        }
        // For Kind::None the pointer is still null here: dsST_client exists as a provider without
        // a data set.
        auto& p = server.AddDesignProvider(s.provider, dataSet);
        p.SetOptions(s.options);
        AttachHandlers(server, s.provider, p);
    }
}

} // namespace pelmora
