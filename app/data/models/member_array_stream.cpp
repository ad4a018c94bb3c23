#include "app/data/models/member_array_stream.h"
#include "app/data/models/record_stream.h"
namespace rec {
static QByteArray g_all; // stub
MemberArrayStream::MemberArrayStream(std::string) {}
void MemberArrayStream::feed(std::string_view piece) { g_all.append(piece.data(), qsizetype(piece.size())); }
size_t MemberArrayStream::completeBytes() const { return 0; }
MemberArrayStream::ElementRun MemberArrayStream::takeElements() { return {}; }
MemberArrayStream::ElementRun MemberArrayStream::finish()
{
    ElementRun run;
    run.bytes = std::exchange(g_all, QByteArray());
    auto e = memberArrayElements(std::string_view(run.bytes.constData(), size_t(run.bytes.size())), "sales");
    if (!e) throw FormatError("stub");
    run.elements = *e;
    return run;
}
}
