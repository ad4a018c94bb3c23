#pragma once

// The kinds of write that move money, goods, an order, a ticket, a register session or a
// catalogue record. Each kind is declared whole in a file of its own under app/data/writes/
// (<kind>_write.h/.cpp; a few files declare a family of kinds: the register's writes, the
// catalogue's creations and changes), in its own namespace:
//
//   - its name, as stored in the record of unsettled writes (`inline constexpr const char* kind`;
//     a stored name never changes: it is in the merchants' database files);
//   - its order (WriteOrder, write_pipeline.h): the target it holds (what a second write would
//     contradict), the identity a look-up tells it by, and its request, the area's send function
//     (app/data/requests/<area>_requests.h, read with one of write_reply.h's readers);
//   - its writeKind(), starting from WriteKind::named(kind, words):
//       - the words the merchant reads it as, in both languages;
//       - what it reads from the backend just before it is sent (readBefore): what the backend
//         holds that tells this write once it is there (the ids already in a list, a stock, a
//         session's operations); stored with the write under "before";
//       - whether it is dated by the backend on arrival (datedByBackend): then the backend's own
//         clock, read just before the send, is stored under "backendSince";
//       - its look-up: by what identifies it, among what was not there before (WriteLookUp);
//       - whether a screen must show something once it is done (hasFollowUp: a receipt, a balance
//         to pay, a closing's summary). A write found done by a look-up keeps its follow-up in the
//         record (UnsettledWrites::keepFollowUp) until a screen has shown it, also across a
//         restart; a write whose identity holds "followUp": false has none (the same write sent
//         from a screen where nothing follows it). A write answered at once is followed up by its
//         sender.
//
// To add a kind: write its file as above, add its line (and its include) to the table in
// write_kinds.cpp, and a row to the table of the pipeline's tests
// (tests/data/writes/write_pipeline_test.cpp). Nothing else lists the kinds.

#include "app/data/writes/unsettled_write_checker.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <initializer_list>
#include <optional>

struct WriteKind {
    using ReadBefore = std::function<QCoro::Task<std::optional<rec::Json>>(rec::Json identity)>;

    QString name;
    // What the merchant reads it as: "La vente" (feminine) / "The sale".
    QString french;
    bool feminine = false;
    QString english;
    ReadBefore readBefore;                 // none: nothing to read before the send
    bool datedByBackend = false;
    UnsettledWriteChecker::LookUp lookUp;  // none: only the merchant can tell
    // The backend's id of the record a done write holds (a sale's id...): once claimed by one
    // write, no other write of the kind is told by it. None: nothing claimed.
    std::function<QString(const rec::Json& record)> recordIdOf;
    bool hasFollowUp = false;
    // Its screen also asks the merchant, past its settle time, before sending on its target again
    // (its form, its cart); the question is the same one, asked once wherever the merchant is.
    bool askedByItsScreen = false;
    // It leaves the device only on the backend's evidence (a queued sale): the merchant's answer
    // that it was recorded keeps it held and looked up, never settled (UnsettledWrites::decide).
    bool leavesOnlyOnEvidence = false;

    // A kind of that name, read by the merchant in these words (UTF-8), nothing else declared yet.
    static WriteKind named(const char* name, const char* french, bool feminine, const char* english);
    // For a file that declares several kinds: the one named `name` among them, with its words.
    struct Words {
        const char* name;
        const char* french;
        bool feminine;
        const char* english;
    };
    static WriteKind namedAmong(const char* name, std::initializer_list<Words> declared);
};

namespace WriteKinds {

// The kind of that name, once the table is declared; none for an unknown name.
const WriteKind* find(const QString& name);
// Every kind of the table.
const std::vector<WriteKind>& all();
// A write of `kind` is done, holding `record`: the backend's record is its own from now on.
void claim(UnsettledWrites& writes, const QString& kind, const rec::Json& record);
// Whether something is to be shown once the write is done (see hasFollowUp above).
bool followsUp(const UnsettledWrite& write);
// A write found done by a look-up, holding `record`: its follow-up is kept until a screen shows it.
void keepFollowUp(UnsettledWrites& writes, const UnsettledWrite& write, const rec::Json& record);

} // namespace WriteKinds
