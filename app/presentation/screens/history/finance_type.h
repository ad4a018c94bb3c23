#pragma once

// The kinds of finance operation that the finance tab's chips choose between. The history
// screen's cash-register band passes recettes for a cash deposit and depenses for a withdrawal.
enum class FinanceType { all, recettes, depenses };
