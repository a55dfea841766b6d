#pragma once
// The SQL executor's operations that only the administration and the reception use, over the shared
// executor (TmySQL_Work.h) and its error list, with its conventions: batches are T-SQL texts, providers
// are made by name on request, errors are collected instead of raised unless said otherwise.
//
//   CleanText           every double quote becomes "#", then every CR LF pair goes (a lone CR or LF stays)
//   ExecSQLResponse     "clExeprExEr" (MakeProviderR, then MakeProvider; their failure becomes the whole
//                       error list): the first row's ResponseCode; on a failing open or read the error
//                       list becomes "message batch" and the code is 404; never raises
//   GetClinicIDAlt      "select dbo.getClinicID()" under "clEdGenid": 0 and the key; a failure raises
//   OpenGeneratorTable  exec [dbo].[pr_cl_generator_select_any_table] of a table and a value ("NULL" passes
//                       SQL NULL) under "clExeParN"; a failing open replaces the error list with its
//                       message alone and leaves the dataset closed
//   OpenReferenceBook   refbooks' LoadSpravN_User with the book, the flag, the connection and the
//                       executor's UserId; a missing library or entry shows nothing, an exception shows
//                       "! Exception error: " + text; the result carries no meaning
//   GetUserClinicKey    id_mklog_clinic of repl_mkuser for the login in the clinic under "cluslogiddoc"
//                       (MakeProvider on the server directly): "" without a row; a failing open raises

#include <string>

namespace data {
class TClientDataSet;
}

namespace common {

class TmySQL_Work;

std::string CleanText(const std::string& text);
int ExecSQLResponse(TmySQL_Work& work, const std::string& batch);
int GetClinicIDAlt(TmySQL_Work& work, std::string& clinicId);
void OpenGeneratorTable(TmySQL_Work& work, const std::string& table, const std::string& value,
                        data::TClientDataSet& dataSet);
bool OpenReferenceBook(TmySQL_Work& work, const std::string& book, bool flag);
void GetUserClinicKey(TmySQL_Work& work, const std::string& login, const std::string& clinicId, std::string& key);

} // namespace common
