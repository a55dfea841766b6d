/*
 * Declares the common frame in which SQL functions run as SQLite callbacks, together with the
 * callbacks themselves. A typical body sits between GUARD_BEGIN and GUARD_END, settles NULL
 * arguments first, reads the rest through the argument helpers, and sets a result on the context.
 * Session settings are reached through EngineOf. An exception thrown in the body ends in Fail, so
 * the error travels by way of the context and not up through SQLite's C frames.
 */
#pragma once
// Internals shared by the files of the functions the translated SQL calls (Functions.cpp, FunctionsDate.cpp,
// FunctionsText.cpp) and of the storage forms (Storage.cpp).

#include "tsql/Engine.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace tsql::fn {

int64_t P10(int n);

// The error a function raises: kept for the engine (TakePendingError) and given to SQLite.
extern thread_local std::unique_ptr<SqlError> g_pendingError;
// Called from the handlers in GUARD_END, after the body has been abandoned, so the error given
// here stands as the outcome of the call.
void Fail(sqlite3_context* ctx, const SqlError& e);

// Opens a try block that only GUARD_END closes, so both must appear in the same function.
// Variables declared between them are out of scope after GUARD_END.
#define GUARD_BEGIN try {
// SqlError is caught first so that it keeps its own number; other standard exceptions are wrapped
// under 50000 with their what() text.
#define GUARD_END                                                                                            \
    }                                                                                                        \
    catch (const SqlError& e) {                                                                              \
        Fail(ctx, e);                                                                                        \
    }                                                                                                        \
    catch (const std::exception& e) {                                                                        \
        Fail(ctx, SqlError(50000, 16, 1, e.what()));                                                         \
    }

// A function of SQL whose result is NULL when one of the given arguments is NULL: sets that result.
bool NullResult(sqlite3_context* ctx, sqlite3_value** argv, std::initializer_list<int> args);
std::string ArgText(sqlite3_value* v);
// Type arguments arrive from SQL as codes; the result's id is what the date functions compare to
// choose rounding.
SqlType ArgType(sqlite3_value* v);
// Returns the pointer given to SQLite as user data at registration, so a function that calls this
// must be registered with an Engine*. The caller does not own it.
Engine* EngineOf(sqlite3_context* ctx);
bool AnyNull(int argc, sqlite3_value** argv);
void ResultText(sqlite3_context* ctx, const std::string& s);

// Lift.cpp
void FnLift(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// FunctionsDate.cpp
extern const Language kLanguages[3];
int64_t FloorDiv(int64_t a, int64_t b);
int WeekdayOf(int64_t ticks, int dateFirst);
void FnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// The presence of a fourth argument, not its value, turns on the int range check.
void FnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDateFromParts(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Here and in FnDateName the third argument, the type of the value, is optional.
void FnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDateName(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnNow(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnUtcNow(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnNewId(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// The second argument, a number of months to add first, is optional.
void FnEoMonth(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// FunctionsText.cpp
void FnLen(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnPatIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnReplaceChain(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnStuff(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnLTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnRTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnLower(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnChar(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnNChar(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnUnicode(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnAscii(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnSpace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnReverse(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnQuoteName(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDataLength(sqlite3_context* ctx, int argc, sqlite3_value** argv);

} // namespace tsql::fn
