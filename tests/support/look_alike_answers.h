#pragma once

class UnsettledWrites;

// The merchant answers, as Enter does (the default: the record found is this till's), every
// question a look-up raised about a record that nothing tells from another till's same write.
// False when no such question is open.
bool answerLookAlikesWithTheDefault(UnsettledWrites& record);
bool answerLookAlikesWithTheDefault();
