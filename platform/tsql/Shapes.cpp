// The batches a connection has parsed, kept by their shape: texts that differ only in the values of
// their queries' conditions share one parse, one translation and one SQLite statement.
//
// The shape of a text is the text with every literal token replaced by its type (a number's kind and
// digits, a string's kind and length), so two texts of one shape give their literals the same types.
// When a batch of a new shape is parsed, the literals that are plain operands of a comparison or of a
// BETWEEN in the WHERE, HAVING and ON conditions of its SELECT, UPDATE and DELETE statements become
// hidden variables of the batch's frame, of the literal's own type; every other literal (TOP n, ORDER BY
// 1, IN lists, LIKE patterns, select lists, folded negative numbers, `1 = 1`) is fixed: a text of the
// same shape whose fixed literals read otherwise is parsed on its own and kept by its whole text.

#include "tsql/Engine.h"
#include "tsql/Parser.h"

namespace tsql {

// ---- BatchLru ----

BatchShape* BatchLru::Find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, it->second);
    it->second->second.used = Tick();
    last_ = it->second;
    hasLast_ = true;
    ++lastMark_;
    return &it->second->second;
}

BatchShape* BatchLru::Again(uint64_t mark) {
    if (!hasLast_ || mark != lastMark_) return nullptr;
    items_.splice(items_.begin(), items_, last_);
    last_->second.used = Tick();
    return &last_->second;
}

std::vector<std::shared_ptr<Batch>> BatchLru::Put(const std::string& key, BatchShape shape) {
    std::vector<std::shared_ptr<Batch>> gone;
    hasLast_ = false;
    auto it = index_.find(key);
    if (it != index_.end()) {
        bytes_ -= it->second->second.bytes;
        gone.push_back(std::move(it->second->second.batch));
        items_.erase(it->second);
        index_.erase(it);
    }
    while (!items_.empty() && items_.size() >= capacity_)
        gone.push_back(PopOldest());
    shape.used = Tick();
    bytes_ += shape.bytes;
    items_.emplace_front(key, std::move(shape));
    index_[key] = items_.begin();
    last_ = items_.begin();
    hasLast_ = true;
    ++lastMark_;
    return gone;
}

std::shared_ptr<Batch> BatchLru::PopOldest() {
    if (items_.empty()) return nullptr;
    hasLast_ = false;
    auto batch = std::move(items_.back().second.batch);
    bytes_ -= items_.back().second.bytes;
    index_.erase(items_.back().first);
    items_.pop_back();
    return batch;
}

std::shared_ptr<Batch> BatchLru::Take(const Batch* batch) {
    // the most recent first: the batch that just ran is at the front
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->second.batch.get() != batch) continue;
        hasLast_ = false;
        auto taken = std::move(it->second.batch);
        bytes_ -= it->second.bytes;
        index_.erase(it->first);
        items_.erase(it);
        return taken;
    }
    return nullptr;
}

void BatchLru::Clear() {
    hasLast_ = false;
    index_.clear();
    items_.clear();
    bytes_ = 0;
}

// ---- shapes ----

namespace {

bool IsLiteral(Tok k) {
    return k == Tok::Str || k == Tok::NStr || k == Tok::Int || k == Tok::Dec || k == Tok::Float ||
           k == Tok::Bin;
}

// Turns the bindable literals of a batch's conditions into hidden variables.
struct Binder {
    BatchShape& shape;

    static bool Bindable(const ExprPtr& e) { return e && e->kind == ExprKind::Literal && e->token >= 0; }
    static bool IsLiteralExpr(const ExprPtr& e) { return e && e->kind == ExprKind::Literal; }

    void Bind(Expr& e) {
        BatchShape::Slot slot;
        slot.token = (size_t)e.token;
        slot.var = "@\x01" + std::to_string(shape.slots.size());
        slot.type = e.type;
        e.kind = ExprKind::Variable;
        e.name = slot.var;
        e.key = slot.var; // nothing in it to fold
        e.value = Value();
        e.token = -1;
        shape.slots.push_back(std::move(slot));
    }

    void Operands(std::vector<ExprPtr>& args) {
        for (auto& a : args)
            if (a && (a->kind == ExprKind::Subquery || a->kind == ExprKind::InQuery) && a->query)
                Query(*a->query);
    }

    void Cond(ExprPtr& root) {
        // And/Or chains are left-deep and may be long: walked with a list, not by recursion
        std::vector<Expr*> todo;
        if (root) todo.push_back(root.get());
        while (!todo.empty()) {
            Expr& e = *todo.back();
            todo.pop_back();
            switch (e.kind) {
            case ExprKind::And:
            case ExprKind::Or:
            case ExprKind::Not:
                for (auto& a : e.args)
                    if (a) todo.push_back(a.get());
                break;
            case ExprKind::Compare:
                if (e.args.size() == 2) {
                    if (Bindable(e.args[0]) && !IsLiteralExpr(e.args[1]))
                        Bind(*e.args[0]);
                    else if (Bindable(e.args[1]) && !IsLiteralExpr(e.args[0]))
                        Bind(*e.args[1]);
                }
                Operands(e.args);
                break;
            case ExprKind::Between:
                if (e.args.size() == 3 && !IsLiteralExpr(e.args[0]))
                    for (size_t i = 1; i < 3; ++i)
                        if (Bindable(e.args[i])) Bind(*e.args[i]);
                Operands(e.args);
                break;
            case ExprKind::Exists:
            case ExprKind::InQuery:
                if (e.query) Query(*e.query);
                break;
            default:
                break;
            }
        }
    }

    void Table(TableRef& t) {
        if (t.kind == TableRef::Join) {
            if (t.left) Table(*t.left);
            if (t.right) Table(*t.right);
            Cond(t.on);
        } else if (t.kind == TableRef::Derived && t.query) {
            Query(*t.query);
        }
    }

    void Query(QueryExpr& q) {
        for (auto& c : q.ctes)
            if (c.query) Query(*c.query);
        if (q.spec) {
            for (auto& t : q.spec->from)
                if (t) Table(*t);
            Cond(q.spec->where);
            Cond(q.spec->having);
        }
        if (q.left) Query(*q.left);
        if (q.right) Query(*q.right);
    }

    void Statement(Stmt& s) {
        switch (s.kind) {
        case StmtKind::Select:
            if (s.query) Query(*s.query);
            break;
        case StmtKind::Update:
        case StmtKind::Delete:
            for (auto& c : s.ctes)
                if (c.query) Query(*c.query);
            for (auto& t : s.from)
                if (t) Table(*t);
            Cond(s.where);
            break;
        default:
            break;
        }
    }
};

} // namespace

void Engine::Remember(BatchLru& cache, const std::string& key, BatchShape shape) {
    // the tree, its key twice (the list's and the index's) and the entry with its slots
    shape.bytes = shape.batch->bytes + 2 * key.size() + 160 + shape.slots.size() * sizeof(BatchShape::Slot) +
                  shape.fixed.size() * 48;
    if (shape.bytes > options.batchCacheBytes / 4) {
        // parsed for this run alone
        passing.push_back(std::move(shape.batch));
        return;
    }
    const Batch* kept = shape.batch.get();
    for (const auto& b : cache.Put(key, std::move(shape)))
        if (b) ForgetBatch(b.get());
    batchKeys[kept].kept = true;
}

void Engine::LetGo(const Batch* batch) {
    for (auto it = passing.begin(); it != passing.end(); ++it)
        if (it->get() == batch) {
            ForgetBatch(batch);
            passing.erase(it);
            return;
        }
}

void Engine::KeepBatchesInRoom(const Batch* ran) {
    for (const auto& b : passing)
        ForgetBatch(b.get());
    passing.clear();
    const size_t room = options.batchCacheBytes;
    if (ran) {
        auto it = batchKeys.find(ran);
        if (it != batchKeys.end() && it->second.kept &&
            ran->bytes + it->second.sqlBytes + it->second.stmtBytes > room / 4) {
            std::shared_ptr<Batch> taken = shapeCache.Take(ran);
            if (!taken) taken = batchCache.Take(ran);
            if (taken) ForgetBatch(taken.get());
        }
    }
    while (KeptBatchBytes() > room && (batchCache.Size() || shapeCache.Size())) {
        BatchLru& older = batchCache.OldestUse() < shapeCache.OldestUse() ? batchCache : shapeCache;
        std::shared_ptr<Batch> gone = older.PopOldest();
        if (gone) ForgetBatch(gone.get());
    }
}

std::shared_ptr<Batch> Engine::CachedText(const std::string& key, std::string_view text) {
    if (BatchShape* hit = batchCache.Find(key)) return hit->batch;
    BatchShape shape;
    shape.batch = std::make_shared<Batch>(Parse(text));
    auto batch = shape.batch;
    Remember(batchCache, key, std::move(shape));
    return batch;
}

void Engine::RememberText(std::string fullText, TextShape shape) {
    // a long text (an import, a generated script) costs little to lex beside its run
    if (fullText.size() > 16 * 1024) return;
    const size_t bytes = fullText.size() + shape.shapeKey.size() + shape.values.size() * sizeof(Value) + 96;
    if (textShapes.size() >= 4096 || textShapeBytes + bytes > (4u << 20)) ForgetTextShapes();
    if (textShapes.emplace(std::move(fullText), std::move(shape)).second) textShapeBytes += bytes;
}

void Engine::ForgetTextShapes() {
    textShapes.clear();
    textShapeBytes = 0;
    lastText.known = nullptr;
}

std::shared_ptr<Batch> Engine::BatchFor(std::string_view text, const std::string& paramsKey, Frame& top) {
    // a text that holds the shape's marker byte is kept by its whole text only
    if (text.find('\x01') != std::string_view::npos) return CachedText(std::string(text) + paramsKey, text);
    // the text of the batch before, with the same parameters: its entries found again
    if (lastText.known && lastText.text == text && lastText.paramsKey == paramsKey) {
        const TextShape& ts = *lastText.known;
        if (BatchShape* hit = shapeCache.Again(lastText.shapeMark);
            hit && hit->slots.size() == ts.values.size()) {
            for (size_t i = 0; i < hit->slots.size(); ++i) {
                Variable& v = top.vars[hit->slots[i].var];
                v.type = hit->slots[i].type;
                v.value = ts.values[i];
            }
            return hit->batch;
        }
    }
    std::string fullText;
    fullText.reserve(text.size() + paramsKey.size());
    fullText.append(text).append(paramsKey);
    // a text run lately: its shape without lexing it again
    if (auto known = textShapes.find(fullText); known != textShapes.end()) {
        const TextShape& ts = known->second;
        if (ts.shapeKey.empty()) return CachedText(fullText, text);
        if (BatchShape* hit = shapeCache.Find(ts.shapeKey); hit && hit->slots.size() == ts.values.size()) {
            for (size_t i = 0; i < hit->slots.size(); ++i) {
                Variable& v = top.vars[hit->slots[i].var];
                v.type = hit->slots[i].type;
                v.value = ts.values[i];
            }
            if (lastText.text != text) lastText.text.assign(text.data(), text.size());
            if (lastText.paramsKey != paramsKey) lastText.paramsKey = paramsKey;
            lastText.known = &ts;
            lastText.shapeMark = shapeCache.LastMark();
            return hit->batch;
        }
        if (lastText.known == &ts) lastText.known = nullptr;
        textShapes.erase(known); // its shape went: found again below
    }
    std::vector<Token>& toks = lexed;
    Lex(text, toks);
    std::string key;
    key.reserve(text.size() + paramsKey.size() + 16);
    size_t last = 0;
    try {
        for (const Token& t : toks) {
            if (!IsLiteral(t.kind)) continue;
            Value v;
            SqlType type;
            TokenLiteral(t, v, type);
            key.append(text.substr(last, t.pos - last));
            key += '\x01';
            key += std::to_string(TypeCode(type));
            key += '\x01';
            last = t.end;
        }
    } catch (const std::exception&) {
        // a number the parser refuses: the parse reports it
        return CachedText(fullText, text);
    }
    key.append(text.substr(last));
    key += paramsKey;

    if (BatchShape* hit = shapeCache.Find(key)) {
        bool same = true;
        for (const auto& [i, fixedText] : hit->fixed)
            if (toks[i].text != fixedText) {
                same = false;
                break;
            }
        if (same) {
            TextShape remembered{key, {}};
            remembered.values.reserve(hit->slots.size());
            for (const auto& slot : hit->slots) {
                Variable v;
                SqlType type;
                TokenLiteral(toks[slot.token], v.value, type);
                v.type = slot.type;
                remembered.values.push_back(v.value);
                top.vars[slot.var] = std::move(v);
            }
            RememberText(fullText, std::move(remembered));
            return hit->batch;
        }
        RememberText(fullText, TextShape{});
        return CachedText(fullText, text);
    }

    BatchShape shape;
    shape.batch = std::make_shared<Batch>(Parse(text, toks));
    Binder binder{shape};
    for (auto& s : shape.batch->statements)
        if (s) binder.Statement(*s);
    std::vector<bool> bound(toks.size(), false);
    for (const auto& slot : shape.slots) {
        bound[slot.token] = true;
        Variable v;
        SqlType type;
        TokenLiteral(toks[slot.token], v.value, type);
        v.type = slot.type;
        top.vars[slot.var] = std::move(v);
    }
    for (size_t i = 0; i < toks.size(); ++i)
        if (IsLiteral(toks[i].kind) && !bound[i]) shape.fixed.emplace_back(i, toks[i].text);
    TextShape remembered{key, {}};
    remembered.values.reserve(shape.slots.size());
    for (const auto& slot : shape.slots)
        remembered.values.push_back(top.vars[slot.var].value);
    auto batch = shape.batch;
    Remember(shapeCache, key, std::move(shape));
    RememberText(std::move(fullText), std::move(remembered));
    return batch;
}

} // namespace tsql
