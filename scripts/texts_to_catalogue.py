#!/usr/bin/env python3
"""Moves the texts that the code still chooses by language into the one catalogue.

Every text the program shows is an entry of app/config/text_catalogue.inc, read as
Texts::<name>(). Code that still picks between a French and an English phrasing on the spot:

    AppLocalizations::of().choose(QStringLiteral("Vente validée"), QStringLiteral("Sale validated"))
    texts.choose("Montant", "Amount")                 (texts: an AppLocalizations)
    tr2("Annuler", "Cancel")                          (a helper that returns choose(french, english))
    AppLocalizations::of().isFrench() ? QStringLiteral("Oui") : QStringLiteral("Yes")

is rewritten to read the entry instead (Texts::saleValidated(), ...), the entry being added to the
catalogue when it is not there yet. Pieces of code joined to the texts become values of the entry:

    choose(QStringLiteral("Vendre (") + total + QStringLiteral(")"), QStringLiteral("Sell (") + total + QStringLiteral(")"))
    -> Texts::sell().arg(total)             with the entry "Vendre (%1)" / "Sell (%1)"

Helpers that only chose between their two arguments are removed once nothing calls them, and so
is AppLocalizations::choose once nothing calls it any more.

The run is deterministic and can be repeated: entries already in the catalogue keep their names
(the same pair of texts is always the same entry), a new entry is named after its English
wording in lowerCamelCase (its first words), with a number after a name already taken by other
texts. What it cannot rewrite (a text held in a variable, a choice between expressions) is listed
with its place, for a hand conversion, and left as it is; the exit status is then 1.

    python3 scripts/texts_to_catalogue.py            # rewrites the tree
    python3 scripts/texts_to_catalogue.py --check    # rewrites nothing, exit 1 if anything would change
    python3 scripts/texts_to_catalogue.py --leave app/data/writes   # a folder left as it is
"""

import argparse
import os
import re
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOGUE = os.path.join('app', 'config', 'text_catalogue.inc')
CATALOGUE_HEADER = 'app/config/app_texts.h'
LOCALIZATIONS_HEADER = os.path.join('app', 'config', 'app_localizations.h')
LOCALIZATIONS_SOURCE = os.path.join('app', 'config', 'app_localizations.cpp')
SKIPPED = {os.path.join('app', 'config', name) for name in
           ('app_texts.h', 'app_texts.cpp', 'app_localizations.h', 'app_localizations.cpp', 'text_catalogue.inc')}
MAX_NAME_WORDS = 6

# Names an entry may not take: C++ keywords, the macros of Qt, of the compilers and of the
# Windows headers that are spelt in lower case, and the catalogue's own words.
RESERVED = set('''
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern
false float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr
operator or or_eq private protected public register reinterpret_cast requires return short signed
sizeof static static_assert static_cast struct switch template this thread_local throw true try
typedef typeid typename union unsigned using virtual void volatile wchar_t while xor xor_eq
signals slots emit foreach forever linux unix interface small near far min max errno stdin stdout
stderr assert major minor text choose
'''.split())


# ---- C++ literals ----------------------------------------------------------------------------

def decode_literal(body):
    """The text of a string literal's body (between its quotes)."""
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        i += 1
        e = body[i]
        simple = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', "'": "'", '\\': '\\', '?': '?', 'a': '\a',
                  'b': '\b', 'f': '\f', 'v': '\v'}
        if e in simple:
            out.append(simple[e])
            i += 1
        elif e == 'x':
            j = i + 1
            while j < len(body) and body[j] in '0123456789abcdefABCDEF':
                j += 1
            out.append(('\\x' + body[i + 1:j]).encode().decode('unicode_escape'))
            i = j
        elif e in 'uU':
            size = 4 if e == 'u' else 8
            out.append(chr(int(body[i + 1:i + 1 + size], 16)))
            i += 1 + size
        elif e in '01234567':
            j = i
            while j < len(body) and j < i + 3 and body[j] in '01234567':
                j += 1
            out.append(chr(int(body[i:j], 8)))
            i = j
        else:
            raise ValueError('unknown escape \\' + e)
    return ''.join(out)


def encode_literal(text):
    """A C++ string literal (UTF-8 source) for the text."""
    out = ['"']
    for c in text:
        if c == '"':
            out.append('\\"')
        elif c == '\\':
            out.append('\\\\')
        elif c == '\n':
            out.append('\\n')
        elif c == '\t':
            out.append('\\t')
        elif c == '\r':
            out.append('\\r')
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append('\\x%02X""' % ord(c))
        elif unicodedata.category(c) in ('Zs', 'Cf') and c != ' ':
            out.append('\\u%04X' % ord(c))
        else:
            out.append(c)
    out.append('"')
    return ''.join(out)


STRING = r'(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"'
STRINGS = r'(?:' + STRING + r'\s*)+'
CHAR = r"'(?:[^'\\\n]|\\.)'"


def literals_text(source):
    """The text of adjacent string literals."""
    return ''.join(decode_literal(m.group(1)) for m in re.finditer(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"', source))


# ---- reading code -----------------------------------------------------------------------------

def skip_literal(code, i):
    """The index after the string or character literal (or comment) at i, or i when none starts."""
    if code.startswith('//', i):
        end = code.find('\n', i)
        return len(code) if end < 0 else end
    if code.startswith('/*', i):
        end = code.find('*/', i + 2)
        return len(code) if end < 0 else end + 2
    if code.startswith('R"', i):
        m = re.match(r'R"([^(\s]*)\(', code[i:])
        if m:
            end = code.find(')' + m.group(1) + '"', i)
            return end + len(m.group(1)) + 2
    c = code[i]
    if c in '"\'':
        # a digit separator (1'000) is no literal
        if c == "'" and i > 0 and code[i - 1].isalnum() and code[i - 1] not in 'uUL8':
            return i
        j = i + 1
        while j < len(code) and code[j] != c:
            j += 2 if code[j] == '\\' else 1
        return j + 1
    return i


def code_chars(code, start=0):
    """The characters of code from start that stand outside its literals and comments, each
    with its index and the depth of brackets it stands at (a closing bracket at the depth it
    closes to). Sending an index to the generator resumes the walk there."""
    depth = 0
    i = start
    while i < len(code):
        j = skip_literal(code, i)
        if j != i:
            i = j
            continue
        c = code[i]
        if c in ')]}':
            depth -= 1
        resume = yield i, c, depth
        if c in '([{':
            depth += 1
        if resume is None:
            i += 1
        else:
            i = resume
            yield None  # what send() returns; the walk goes on from resume


def matching_paren(code, open_index):
    """The index of the parenthesis closing the one at open_index."""
    for i, c, depth in code_chars(code, open_index):
        if c in ')]}' and depth == 0:
            return i
    raise ValueError('unbalanced parentheses')


def split_top(code, separator):
    """The parts of code between the separators that stand outside any brackets and literals."""
    parts = []
    start = 0
    walk = code_chars(code)
    for i, c, depth in walk:
        if depth != 0 or c in '([{)]}':
            continue
        if c == separator:
            if separator == '+' and (code[i + 1:i + 2] == '+' or code[i - 1:i] in '+'):
                continue
            parts.append(code[start:i])
            start = i + 1
        elif c == '<' and separator == ',':
            # template arguments of a call (std::pair<int, int>) do not split an argument
            m = re.match(r'<[\w:\s,*&<>]*>', code[i:])
            if m and re.search(r'\w\s*$', code[:i]):
                walk.send(i + m.end())
    parts.append(code[start:])
    return parts


def strip_comments(code):
    out = []
    i = 0
    while i < len(code):
        if code.startswith('//', i) or code.startswith('/*', i):
            out.append(' ')
            i = skip_literal(code, i)
            continue
        j = skip_literal(code, i)
        if j != i:
            out.append(code[i:j])
            i = j
            continue
        out.append(code[i])
        i += 1
    return ''.join(out)


WRAPPED = [
    r'QStringLiteral\(\s*(' + STRINGS + r')\)',
    r'QString::fromUtf8\(\s*(' + STRINGS + r')\)',
    r'QString::fromLatin1\(\s*(' + STRINGS + r')\)',
    r'QLatin1String\(\s*(' + STRINGS + r')\)',
    r'QLatin1StringView\(\s*(' + STRINGS + r')\)',
    r'QStringView\(\s*(' + STRINGS + r')\)',
    r'QString\(\s*(' + STRINGS + r')\)',
    r'(' + STRINGS + r')',
]
CHAR_WRAPPED = [r"QLatin1Char\(\s*(" + CHAR + r")\s*\)", r"QChar\(\s*(" + CHAR + r")\s*\)"]


def text_term(term):
    """The text of one term when it is a literal (possibly wrapped), else None."""
    stripped = strip_comments(term).strip()
    while stripped.startswith('(') and stripped.endswith(')') and matching_paren(stripped, 0) == len(stripped) - 1:
        stripped = stripped[1:-1].strip()
    for pattern in WRAPPED:
        m = re.fullmatch(pattern, stripped, re.S)
        if m:
            return literals_text(m.group(1))
    for pattern in CHAR_WRAPPED:
        m = re.fullmatch(pattern, stripped, re.S)
        if m:
            return decode_literal(m.group(1)[1:-1].replace('"', '\\"'))
    return None


CONSTANTS = {}  # name -> text of the `constexpr const char* name = "...";` of the tree


FILE_CONSTANTS = {}  # name -> text, of the file being rewritten


def constants_of(code):
    pattern = re.compile(r'(?:constexpr|const)\s+(?:const\s+)?char\s*(?:\*\s*(?:const\s+)?(\w+)|(\w+)\s*\[\s*\])\s*=\s*(' + STRINGS + r')\s*;')
    found = {m.group(1) or m.group(2): literals_text(m.group(3)) for m in pattern.finditer(code)}
    strings = re.compile(r'const\s+QString\s+(\w+)\s*=\s*(QStringLiteral\(\s*' + STRINGS + r'\))\s*;')
    found.update({m.group(1): text_term(m.group(2)) for m in strings.finditer(code)})
    return found


def read_constants(codes):
    found = {}
    pattern = re.compile(r'(?:constexpr|const)\s+(?:const\s+)?char\s*(?:\*\s*(?:const\s+)?(\w+)|(\w+)\s*\[\s*\])\s*=\s*(' + STRINGS + r')\s*;')
    for code in codes.values():
        for m in pattern.finditer(code):
            name = m.group(1) or m.group(2)
            text = literals_text(m.group(3))
            found.setdefault(name, set()).add(text)
    CONSTANTS.clear()
    CONSTANTS.update({name: texts.pop() for name, texts in found.items() if len(texts) == 1})


def constant_term(term):
    """The text of a constant named in a term (QString::fromUtf8(kEmptyText)), else None."""
    m = re.fullmatch(r'(?:QString::fromUtf8|QString::fromLatin1|QLatin1String|QString)\(\s*(?:\w+::)*(\w+)\s*\)', term)
    if not m:
        m = re.fullmatch(r'(?:\w+::)*(\w+)', term)
        if not m or not m.group(1).startswith('k'):
            return None
    if m.group(1) in FILE_CONSTANTS:
        return FILE_CONSTANTS[m.group(1)]
    if m.group(1) in CONSTANTS:
        return CONSTANTS[m.group(1)]
    return None


def text_parts(argument):
    """An argument as a list of ('text', str) and ('code', str), or None when it is no sum."""
    terms = split_top(argument, '+')
    parts = []
    for term in terms:
        if not term.strip():
            return None
        text = text_term(term)
        if text is None:
            text = constant_term(' '.join(strip_comments(term).split()))
        if text is not None:
            if parts and parts[-1][0] == 'text':
                parts[-1] = ('text', parts[-1][1] + text)
            else:
                parts.append(('text', text))
        else:
            code = ' '.join(strip_comments(term).split())
            if '?' in code:
                return None  # a choice inside the argument: by hand
            parts.append(('code', code))
    if not any(kind == 'text' for kind, _ in parts):
        return None
    return parts


def arg_suffix(argument):
    """(the text without them, its trailing .arg(...) calls) when the argument is one text with
    values filled in, else (argument, '')."""
    code = ' '.join(strip_comments(argument).split())
    first = None  # where the run of top-level .arg(...) calls that ends the argument starts
    walk = code_chars(code)
    for i, c, depth in walk:
        if depth != 0 or c.isspace():
            continue
        m = re.match(r'\.\s*arg\s*\(', code[i:])
        if m:
            if first is None:
                first = i
            walk.send(matching_paren(code, i + m.end() - 1) + 1)
        elif c not in ')]}':
            first = None
    if first is None or text_term(code[:first]) is None:
        return argument, ''
    return code[:first], code[first:]


def template_of(french_parts, english_parts):
    """(french, english, values) with %1... for the pieces of code, or None when they differ."""
    french_codes = [code for kind, code in french_parts if kind == 'code']
    english_codes = [code for kind, code in english_parts if kind == 'code']
    if sorted(french_codes) != sorted(english_codes) or len(set(french_codes)) != len(french_codes):
        return None
    if len(french_codes) > 9:
        return None
    numbers = {code: index + 1 for index, code in enumerate(french_codes)}

    def fill(parts):
        out = []
        for kind, value in parts:
            if kind == 'text':
                if french_codes and re.search(r'%\d', value):
                    return None  # a "%1" of its own would take a value meant for another
                out.append(value)
            else:
                out.append('%' + str(numbers[value]))
        return ''.join(out)

    french = fill(french_parts)
    english = fill(english_parts)
    if french is None or english is None:
        return None
    return french, english, french_codes


# ---- the catalogue -----------------------------------------------------------------------------

ENTRY = re.compile(r'^TEXT\(\s*(\w+)\s*,\s*(' + STRINGS + r')\s*,\s*(' + STRINGS + r')\s*\)\s*$', re.M)


class Catalogue:
    def __init__(self, path):
        self.path = path
        with open(path, encoding='utf-8') as f:
            self.source = f.read()
        self.entries = {}  # name -> (french, english)
        for m in ENTRY.finditer(self.source):
            self.entries[m.group(1)] = (literals_text(m.group(2)), literals_text(m.group(3)))
        self.by_texts = {texts: name for name, texts in self.entries.items()}
        self.added = 0

    def name_for(self, french, english):
        key = (french, english)
        if key in self.by_texts:
            return self.by_texts[key]
        base = entry_name(english, french)
        name = base
        number = 2
        while name in self.entries:
            name = base + str(number)
            number += 1
        self.entries[name] = key
        self.by_texts[key] = name
        self.added += 1
        return name

    def text(self):
        header = [line for line in self.source.split('\n') if line.startswith('//')]
        lines = ['TEXT(%s, %s, %s)' % (name, encode_literal(fr), encode_literal(en))
                 for name, (fr, en) in sorted(self.entries.items(), key=lambda item: (item[0].lower(), item[0]))]
        return '\n'.join(header + lines) + '\n'


def plain_words(text):
    text = re.sub(r'%\d+', ' ', text)  # the values filled in are no words of the name
    ascii_text = unicodedata.normalize('NFKD', text).encode('ascii', 'ignore').decode()
    return re.findall(r'[A-Za-z0-9]+', ascii_text)


def entry_name(english, french):
    words = plain_words(english) or plain_words(french)
    if not words:
        return 'symbols'
    words = words[:MAX_NAME_WORDS]
    name = words[0].lower() + ''.join(w[:1].upper() + w[1:].lower() for w in words[1:])
    if name[0].isdigit():
        name = 'n' + name
    if name in RESERVED:
        name += 'Text'
    return name


# ---- the code ------------------------------------------------------------------------------------

class Problem(Exception):
    pass


def line_of(code, index):
    return code.count('\n', 0, index) + 1


def helper_definitions(code):
    """The helpers of a file that only choose between their two texts: name -> (start, end)."""
    helpers = {}
    signature = re.compile(
        r'^([ \t]*)(?:static\s+|inline\s+)*QString\s+(\w+)\s*\(\s*const\s+(?:char\s*\*|QString\s*&)\s*(\w+)\s*,\s*'
        r'const\s+(?:char\s*\*|QString\s*&)\s*(\w+)\s*\)\s*(const\s*)?\{', re.M)
    for m in signature.finditer(code):
        name, french, english = m.group(2), m.group(3), m.group(4)
        open_brace = m.end() - 1
        close = matching_paren(code, open_brace)
        body = ' '.join(strip_comments(code[open_brace + 1:close]).split())
        arg = r'(?:QString::fromUtf8|QString|QLatin1String|QStringLiteral)?\(?\s*%s\s*\)?'
        pure = re.fullmatch(r'return (?:AppLocalizations::of\(\)|\w+)\s*\.\s*choose\(\s*' + arg % french + r'\s*,\s*'
                            + arg % english + r'\s*\);', body)
        if not pure:
            continue
        start = m.start()
        # the comment lines just above go with it
        lines_before = code[:start].split('\n')[:-1]
        while lines_before and lines_before[-1].strip().startswith('//'):
            start -= len(lines_before[-1]) + 1
            lines_before.pop()
        end = close + 1
        if code[end:end + 1] == '\n':
            end += 1
        helpers[name] = (start, end, bool(m.group(5)))
    return helpers


def language_choosers(code):
    """Helpers of a file that pick one of their two texts by a language of their own (a receipt
    printed in the ticket's language): name -> (start, end, replacement of the definition, how a
    call names the language, with {receiver} for the object the call goes through)."""
    choice = r'\s*return\s+QString::fromUtf8\(\s*(.+?)\s*\?\s*(\w+)\s*:\s*(\w+)\s*\)\s*;\s*\}'
    parameters = r'\(\s*const\s+char\s*\*\s*(\w+)\s*,\s*const\s+char\s*\*\s*(\w+)\s*\)'
    shapes = [
        # a member: QString choose(const char* french, const char* english) const { return ...; }
        (r'^([ \t]*)QString\s+(\w+)\s*' + parameters + r'\s*const\s*\{' + choice + r'[ \t]*\n',
         '%sTextLanguage textLanguage() const { return %s ? TextLanguage::%s : TextLanguage::%s; }\n', '{receiver}textLanguage()'),
        # a local lambda: const auto choose = [&](const char* french, const char* english) { return ...; };
        (r'^([ \t]*)const\s+auto\s+(\w+)\s*=\s*\[[^\]]*\]\s*' + parameters + r'\s*\{' + choice + r'\s*;[ \t]*\n',
         '%sconst TextLanguage textLanguage = %s ? TextLanguage::%s : TextLanguage::%s;\n', 'textLanguage'),
    ]
    found = {}
    for pattern, definition, language in shapes:
        for m in re.finditer(pattern, code, re.M | re.S):
            indent, name, french, english, condition, first, second = m.groups()
            if {first, second} != {french, english}:
                continue
            languages = ('french', 'english') if first == french else ('english', 'french')
            found[name] = (m.start(), m.end(), definition % ((indent, condition) + languages), language)
    return found


def localization_variables(code):
    """The names the file gives the set of texts: const AppLocalizations& texts = ..."""
    return set(re.findall(r'AppLocalizations\s*&\s*(\w+)\s*=', code))


class Rewrite:
    def __init__(self, path, code, catalogue, helpers):
        self.path = path
        self.code = code
        self.catalogue = catalogue
        self.helpers = helpers
        self.edits = []  # (start, end, replacement)
        self.problems = []

    def problem(self, index, what):
        self.problems.append('%s:%d: %s' % (self.path, line_of(self.code, index), what))

    def replacement(self, french_argument, english_argument, where, language=None):
        # the values filled into both texts alike: QStringLiteral("... %1").arg(x) in each
        french_argument, french_suffix = arg_suffix(french_argument)
        english_argument, english_suffix = arg_suffix(english_argument)
        if french_suffix != english_suffix:
            raise Problem('the two texts take different values: ' + ' '.join((french_suffix + ' / ' + english_suffix).split())[:160])
        french_parts = text_parts(french_argument)
        english_parts = text_parts(english_argument)
        if french_parts is None or english_parts is None:
            raise Problem('not two texts: ' + ' '.join((french_argument + ' / ' + english_argument).split())[:160])
        made = template_of(french_parts, english_parts)
        if made is None:
            raise Problem('the two texts hold different values: ' + ' '.join((french_argument + ' / ' + english_argument).split())[:160])
        french, english, values = made
        if not french.strip() or not english.strip():
            raise Problem('a text is empty in one language')
        name = self.catalogue.name_for(french, english)
        call = 'Texts::%s(%s)' % (name, language or '')
        if values:
            if french_suffix:
                raise Problem('values both joined and filled in')
            call += '.arg(%s)' % ', '.join(values)
        return call + french_suffix

    def convert_calls(self):
        code = self.code
        variables = localization_variables(code)
        receivers = [r'AppLocalizations::of\(\)\s*\.\s*'] + [r'\b%s\s*\.\s*' % re.escape(v) for v in sorted(variables)]
        pattern = re.compile(r'(?:' + '|'.join(receivers) + r')choose\s*\(')
        self.find_calls(pattern)
        helper_names = sorted(self.helpers)
        if helper_names:
            self.find_calls(re.compile(r'(?<![\w.>:])(?:' + '|'.join(map(re.escape, helper_names)) + r')\s*\('),
                            skip_definitions=True)
        # helpers that choose by a language of their own
        for name, (start, end, definition, language) in sorted(language_choosers(code).items()):
            self.find_language_calls(name, start, end, definition, language)
        # AppLocalizations::of().isFrench() ? "a" : "b"
        french_test = r'(?:AppLocalizations::of\(\)|' + '|'.join([r'\b' + re.escape(v) for v in sorted(variables)] or ['(?!)']) + r')\s*\.\s*isFrench\(\)\s*\?'
        for m in re.finditer(french_test, code):
            if self.inside_literal_or_comment(m.start()):
                continue
            self.convert_choice(m)

    def find_language_calls(self, name, start, end, definition, language):
        code = self.code
        converted = 0
        calls = 0
        for m in re.finditer(r'(?:(\b\w+)\s*(\.|->)\s*)?(?<![\w:])%s\s*\(' % re.escape(name), code):
            if start <= m.start() < end or self.inside_literal_or_comment(m.start()):
                continue
            calls += 1
            open_paren = m.end() - 1
            close = matching_paren(code, open_paren)
            arguments = split_top(code[open_paren + 1:close], ',')
            receiver = (m.group(1) + m.group(2)) if m.group(1) else ''
            try:
                if len(arguments) != 2:
                    raise Problem('%s with %d arguments' % (name, len(arguments)))
                self.edits.append((m.start(), close + 1, self.replacement(arguments[0], arguments[1], m.start(),
                                                                          language.format(receiver=receiver))))
                converted += 1
            except Problem as problem:
                self.problem(m.start(), str(problem))
        if converted == calls:
            self.edits.append((start, end, definition))

    def inside_literal_or_comment(self, index):
        line_start = self.code.rfind('\n', 0, index) + 1
        i = line_start
        while i < index:
            j = skip_literal(self.code, i)
            if j != i:
                if j > index:
                    return True
                i = j
                continue
            i += 1
        return False

    def find_calls(self, pattern, skip_definitions=False):
        code = self.code
        for m in pattern.finditer(code):
            start = m.start()
            if self.inside_literal_or_comment(start):
                continue
            if any(place and place[0] <= start < place[1] for place in self.helpers.values()):
                continue  # the helper itself, removed once unused
            if skip_definitions and re.search(r'QString\s+$', code[max(0, start - 40):start]):
                continue
            if any(s <= start < e for s, e, _ in self.edits):
                continue
            open_paren = m.end() - 1
            try:
                close = matching_paren(code, open_paren)
                arguments = split_top(code[open_paren + 1:close], ',')
                if len(arguments) != 2:
                    if skip_definitions:
                        continue  # another function of the same name
                    raise Problem('choose with %d arguments' % len(arguments))
                self.edits.append((start, close + 1, self.replacement(arguments[0], arguments[1], start)))
            except Problem as problem:
                self.problem(start, str(problem))

    def convert_choice(self, m):
        code = self.code
        # the expression of the choice ends at the first top-level , ) ; or } after the ':'
        start = m.start()
        if code[:start].rstrip().endswith('('):
            pass
        rest_start = m.end()
        colon = None
        end = None
        for i, c, depth in code_chars(code, rest_start):
            if depth < 0 or (depth == 0 and c in ',;' and colon is not None):
                end = i
                break
            if depth == 0 and c == ':' and colon is None and code[i + 1] != ':' and code[i - 1] != ':':
                colon = i
        if colon is None or end is None:
            self.problem(start, 'a choice by isFrench() that does not read')
            return
        french_argument = code[rest_start:colon]
        english_argument = code[colon + 1:end]
        if '"' not in french_argument + english_argument:
            return  # a choice of something else than a text (a locale, a language)
        # a choice written inside a sum ("a" + (isFrench() ? "b" : "c")) keeps its brackets
        try:
            replacement = self.replacement(french_argument, english_argument, start)
        except Problem as problem:
            self.problem(start, str(problem))
            return
        self.edits.append((start, end, replacement + (' ' if code[end - 1:end] == ' ' else '')))

    def apply(self):
        code = self.code
        for start, end, replacement in sorted(self.edits, reverse=True):
            code = code[:start] + replacement + code[end:]
        return code


def drop_unused_variables(code):
    """Removes `const AppLocalizations& x = AppLocalizations::of();` lines whose x is no longer used."""
    for m in reversed(list(re.finditer(r'^[ \t]*const AppLocalizations\s*&\s*(\w+)\s*=\s*AppLocalizations::of\(\);[ \t]*\n', code, re.M))):
        name = m.group(1)
        # the rest of the block it is declared in
        i = len(code)
        for at, c, depth in code_chars(code, m.end()):
            if depth < 0:
                i = at
                break
        if not re.search(r'\b%s\b' % re.escape(name), strip_comments(code[m.end():i])):
            code = code[:m.start()] + code[m.end():]
    return code


def add_include(code):
    if '#include "%s"' % CATALOGUE_HEADER in code:
        return code
    includes = list(re.finditer(r'^#include "app/[^"]*"\n', code, re.M))
    if not includes:
        includes = list(re.finditer(r'^#include [<"][^">]*[">]\n', code, re.M))
    line = '#include "%s"\n' % CATALOGUE_HEADER
    if not includes:
        first = code.find('\n', code.find('#pragma once')) + 1 if '#pragma once' in code else 0
        return code[:first] + line + code[first:]
    # among the project's includes, in order
    for m in includes:
        if m.group(0) > line and m is not includes[0]:
            return code[:m.start()] + line + code[m.start():]
    last = includes[-1]
    return code[:last.end()] + line + code[last.end():]


def source_files(root, left):
    found = []
    for folder, _, files in os.walk(os.path.join(root, 'app')):
        for name in files:
            if name.endswith(('.cpp', '.h')):
                path = os.path.relpath(os.path.join(folder, name), root)
                if path not in SKIPPED and not any(path.startswith(os.path.join(place, '')) for place in left):
                    found.append(path)
    return sorted(found)


def remove_choose(root, write):
    """AppLocalizations::choose goes once nothing calls it."""
    header_path = os.path.join(root, LOCALIZATIONS_HEADER)
    source_path = os.path.join(root, LOCALIZATIONS_SOURCE)
    with open(header_path, encoding='utf-8') as f:
        header = f.read()
    with open(source_path, encoding='utf-8') as f:
        source = f.read()
    new_header = re.sub(r'\n(?:[ \t]*//[^\n]*\n)*[ \t]*QString choose\(const QString& french, const QString& english\) const;\n', '\n', header)
    new_source = re.sub(r'QString AppLocalizations::choose\(const QString& french, const QString& english\) const\n\{\n[^}]*\}\n\n', '', source)
    changed = new_header != header or new_source != source
    if write and changed:
        with open(header_path, 'w', encoding='utf-8') as f:
            f.write(new_header)
        with open(source_path, 'w', encoding='utf-8') as f:
            f.write(new_source)
    return changed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--check', action='store_true', help='write nothing; exit 1 when anything would change')
    parser.add_argument('--root', default=ROOT)
    parser.add_argument('--leave', action='append', default=[], metavar='FOLDER',
                        help='a folder (relative to the root) whose files are left as they are; repeatable')
    options = parser.parse_args()
    root = options.root
    write = not options.check

    catalogue = Catalogue(os.path.join(root, CATALOGUE))
    files = source_files(root, [os.path.normpath(place) for place in options.leave])
    codes = {}
    for path in files:
        with open(os.path.join(root, path), encoding='utf-8') as f:
            codes[path] = f.read()

    read_constants(codes)
    # Helpers that only choose between their two texts, wherever they are declared.
    helpers_of = {path: helper_definitions(code) for path, code in codes.items()}
    shared_helpers = {}
    for path, helpers in helpers_of.items():
        if path.endswith('.cpp'):
            for name in helpers:
                header = path[:-4] + '.h'
                if header in codes and re.search(r'\bQString\s+%s\s*\(' % re.escape(name), codes[header]):
                    shared_helpers[name] = (path, header)

    changed = {}
    problems = []
    for path in files:
        code = codes[path]
        local = dict(helpers_of[path])
        # a helper declared in a header serves the files that include it
        for name, (source, header) in shared_helpers.items():
            if '#include "%s"' % header in code or path == source:
                local.setdefault(name, None)
        FILE_CONSTANTS.clear()
        FILE_CONSTANTS.update(constants_of(code))
        header = path[:-4] + '.h' if path.endswith('.cpp') else None
        if header in codes:
            FILE_CONSTANTS.update({k: v for k, v in constants_of(codes[header]).items() if k not in FILE_CONSTANTS})
        rewrite = Rewrite(path, code, catalogue, local)
        rewrite.convert_calls()
        problems += rewrite.problems
        if rewrite.edits:
            changed[path] = rewrite.apply()

    # Helpers nothing calls any more, and the include of the catalogue.
    current = dict(codes)
    current.update(changed)
    stripped = {p: strip_comments(c) for p, c in current.items()}
    for path, helpers in helpers_of.items():
        code = current[path]
        for name, place in sorted(helpers.items(), key=lambda item: -item[1][0]):
            others = [p for p in current if p != path and name in shared_helpers and p != shared_helpers[name][1]
                      and re.search(r'(?<![\w.>:])%s\s*\(' % re.escape(name), stripped[p])]
            fresh = helper_definitions(code).get(name)
            if not fresh:
                continue
            start, end, _ = fresh
            without = code[:start] + code[end:]
            if re.search(r'(?<![\w.>:])%s\s*\(' % re.escape(name), strip_comments(without)) or others:
                continue
            code = re.sub(r'\n\n\n+', '\n\n', without[:start + 2]) + without[start + 2:] if start > 2 else without
            code = code.replace('{\n\n\n', '{\n\n')
            if name in shared_helpers:
                header = shared_helpers[name][1]
                current[header] = re.sub(r'\n+(?:[ \t]*//[^\n]*\n)*[ \t]*QString %s\(const (?:char\s*\*|QString\s*&)\s*\w+, const (?:char\s*\*|QString\s*&)\s*\w+\);\n'
                                         % re.escape(name), '\n', current[header])
        current[path] = code
    for path in files:
        code = current[path]
        if code != codes[path]:
            code = drop_unused_variables(code)
            if 'Texts::' in code:
                code = add_include(code)
            current[path] = code

    touched = [path for path in files if current[path] != codes[path]]
    remaining = []
    for path in source_files(root, []):  # the folders left as they are too
        if path not in current:
            with open(os.path.join(root, path), encoding='utf-8') as f:
                current[path] = f.read()
        for m in re.finditer(r'(?:AppLocalizations::of\(\)|\b\w+)\s*\.\s*choose\s*\(', strip_comments(current[path])):
            receiver = m.group(0).split('.')[0].strip()
            if receiver == 'AppLocalizations::of()' or receiver in localization_variables(current[path]):
                remaining.append('%s:%d' % (path, line_of(current[path], m.start())))
    catalogue_text = catalogue.text()
    catalogue_changed = catalogue_text != catalogue.source
    choose_removed = False
    if not remaining and not problems:
        choose_removed = remove_choose(root, write)

    if write:
        for path in touched:
            with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                f.write(current[path])
        if catalogue_changed:
            with open(catalogue.path, 'w', encoding='utf-8') as f:
                f.write(catalogue_text)

    print('%d files %s, %d entries added to the catalogue (%d in all)%s'
          % (len(touched), 'rewritten' if write else 'to rewrite', catalogue.added, len(catalogue.entries),
             ', AppLocalizations::choose removed' if choose_removed else ''))
    if problems:
        print('\nTo convert by hand (%d):' % len(problems))
        for problem in problems:
            print('  ' + problem)
    if remaining and not problems:
        print('\nStill calling choose:')
        for place in remaining:
            print('  ' + place)
    if options.check:
        return 1 if touched or catalogue_changed or choose_removed else 0
    return 1 if problems or remaining else 0


if __name__ == '__main__':
    sys.exit(main())
