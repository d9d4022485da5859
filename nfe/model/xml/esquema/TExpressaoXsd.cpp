/*
 * Compiles an XSD pattern into a deterministic automaton over character classes and matches whole
 * values against it. Decodificar turns the UTF-8 pattern into code points, TLeitor parses them
 * into a TNo tree, and TConstrutorNfa builds a Thompson automaton from it. Compilar then cuts the
 * alphabet into classes, runs the subset construction and stores a flat transition table with
 * class lookups for low and high code points; unsupported syntax or any exceeded limit makes it
 * return null. Casa walks a value once and accepts only if it ends in a final state, so patterns
 * are anchored at both ends.
 */
#include "nfe/model/xml/esquema/TExpressaoXsd.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The highest Unicode code point; '.' and negated classes extend up to it.
constexpr std::uint32_t MaiorCaractere = 0x10FFFF;
// These caps bound the work of large counted repetitions and of state blow-up; exceeding any one
// makes Compilar return null.
constexpr std::size_t LimiteEstadosNfa = 20000;
constexpr std::size_t LimiteEstadosDfa = 4000;
// At most 250 classes keeps every class number within the uint8 byte table.
constexpr int LimiteClasses = 250;

using TFaixas = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// One UTF-8 character of texto at i, or -1 where the bytes are not UTF-8.
std::int32_t Decodificar(std::string_view texto, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(texto[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extras = 0;
    std::uint32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extras = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extras = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extras = 3;
        c = b0 & 0x07;
    } else {
        return -1;
    }
    // The whole sequence must lie inside texto; a lead byte with too few bytes after it is not
    // UTF-8.
    if (i + extras >= texto.size())
        return -1;
    for (int k = 1; k <= extras; ++k) {
        const auto b = static_cast<unsigned char>(texto[i + k]);
        if ((b & 0xC0) != 0x80)
            return -1;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr std::uint32_t minimo[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past U+10FFFF and surrogates are refused: C0 80 decodes to 0, below
    // the two-byte minimum of 0x80, and fails.
    if (c < minimo[extras] || c > MaiorCaractere || (c >= 0xD800 && c <= 0xDFFF))
        return -1;
    i += extras + 1;
    return static_cast<std::int32_t>(c);
}

// The pattern's syntax tree.
struct TNo
{
    // Conjunto reads one character from faixas; Sequencia and Alternativa combine filhos;
    // Repeticao repeats its only child minimo to maximo times.
    enum class Tipo : std::uint8_t { Conjunto, Sequencia, Alternativa, Repeticao } tipo = Tipo::Sequencia;
    TFaixas faixas;
    std::vector<TNo> filhos;
    int minimo = 1;
    int maximo = 1; // -1: unbounded
};

// Recursive descent over code points; an error only clears ok and the parse unwinds, so the tree
// is usable only when ok stays true. soAscii records that \d appeared.
class TLeitor
{
public:
    explicit TLeitor(std::vector<std::uint32_t> c) : FC(std::move(c)) {}

    bool ok = true;
    bool soAscii = false;

    // Always yields an Alternativa, even with one branch; a nested group also comes here and stops
    // at ')' for Atomo to consume.
    TNo Expressao()
    {
        TNo alt;
        alt.tipo = TNo::Tipo::Alternativa;
        alt.filhos.push_back(Ramo());
        while (ok && Tem() && Atual() == '|') {
            ++FI;
            alt.filhos.push_back(Ramo());
        }
        return alt;
    }

    // True only when all input was consumed; an unmatched ')' stops parsing early, and Compilar
    // detects that here.
    bool Fim() const { return FI == FC.size(); }

private:
    bool Tem() const { return FI < FC.size(); }
    std::uint32_t Atual() const { return FC[FI]; }
    void Falhar() { ok = false; }

    TNo Ramo()
    {
        TNo seq;
        seq.tipo = TNo::Tipo::Sequencia;
        // An empty branch gives an empty sequence, which matches the empty string.
        while (ok && Tem() && Atual() != '|' && Atual() != ')') {
            TNo atomo = Atomo();
            if (!ok)
                break;
            seq.filhos.push_back(Quantificado(std::move(atomo)));
        }
        return seq;
    }

    TNo Quantificado(TNo atomo)
    {
        if (!Tem())
            return atomo;
        int minimo = 1, maximo = 1;
        const std::uint32_t c = Atual();
        if (c == '?') {
            minimo = 0;
            ++FI;
        } else if (c == '*') {
            minimo = 0;
            maximo = -1;
            ++FI;
        } else if (c == '+') {
            maximo = -1;
            ++FI;
        } else if (c == '{') {
            ++FI;
            minimo = Numero();
            maximo = minimo;
            if (ok && Tem() && Atual() == ',') {
                ++FI;
                // {n,} is unbounded; {n,m} with m below n fails.
                maximo = Tem() && Atual() == '}' ? -1 : Numero();
            }
            if (!ok || !Tem() || Atual() != '}' || (maximo >= 0 && maximo < minimo)) {
                Falhar();
                return atomo;
            }
            ++FI;
        } else {
            return atomo;
        }
        // A second quantifier right after one, as in a*? or a+{2}, is refused.
        if (Tem() && (Atual() == '?' || Atual() == '*' || Atual() == '+' || Atual() == '{')) {
            Falhar();
            return atomo;
        }
        TNo rep;
        rep.tipo = TNo::Tipo::Repeticao;
        rep.minimo = minimo;
        rep.maximo = maximo;
        rep.filhos.push_back(std::move(atomo));
        return rep;
    }

    int Numero()
    {
        int n = 0, digitos = 0;
        // Reads at most six digits and fails at six, so counts stay below 100000.
        while (Tem() && Atual() >= '0' && Atual() <= '9' && digitos < 6) {
            n = n * 10 + static_cast<int>(Atual() - '0');
            ++FI;
            ++digitos;
        }
        if (digitos == 0 || digitos == 6)
            Falhar();
        return n;
    }

    static TNo Conjunto(TFaixas faixas)
    {
        TNo no;
        no.tipo = TNo::Tipo::Conjunto;
        no.faixas = std::move(faixas);
        return no;
    }

    // A single-character escape after "\", or -1.
    static std::int32_t EscapeSimples(std::uint32_t c)
    {
        // Only escapes naming one character pass; multi-character escapes other than \d, such as
        // \s, \w or \p{...}, fail the pattern.
        switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case '\\': case '|': case '.': case '-': case '^': case '?': case '*': case '+':
        case '{': case '}': case '(': case ')': case '[': case ']':
            return static_cast<std::int32_t>(c);
        default:
            return -1;
        }
    }

    TNo Atomo()
    {
        const std::uint32_t c = Atual();
        switch (c) {
        case '(': {
            ++FI;
            // A group is parsed as a full expression and must be closed by ')'; it only nests,
            // nothing is captured.
            TNo grupo = Expressao();
            if (!ok || !Tem() || Atual() != ')')
                Falhar();
            else
                ++FI;
            return grupo;
        }
        case '[':
            ++FI;
            return Classe();
        case '.':
            ++FI;
            // '.' is every character except newline and carriage return.
            return Conjunto({{0, '\n' - 1}, {'\n' + 1, '\r' - 1}, {'\r' + 1, MaiorCaractere}});
        case '\\': {
            ++FI;
            if (!Tem()) {
                Falhar();
                return {};
            }
            const std::uint32_t e = Atual();
            ++FI;
            // \d is read as ASCII 0-9 only; soAscii then makes Casa reject any value with a
            // non-ASCII character.
            if (e == 'd') {
                soAscii = true;
                return Conjunto({{'0', '9'}});
            }
            const std::int32_t s = EscapeSimples(e);
            if (s < 0)
                Falhar();
            return Conjunto({{static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s)}});
        }
        // Quantifiers, closing brackets and braces with nothing before them, and ^ and $, are
        // refused outside a class.
        case ')': case ']': case '{': case '}': case '?': case '*': case '+': case '^': case '$':
            Falhar();
            return {};
        default:
            ++FI;
            return Conjunto({{c, c}});
        }
    }

    // One character of a class (plain or single escape), or -1 after failing.
    std::int32_t CaractereDaClasse()
    {
        if (!Tem()) {
            Falhar();
            return -1;
        }
        const std::uint32_t c = Atual();
        ++FI;
        // A bare '[' or ']' inside a class is refused, so nested classes are not parsed.
        if (c == '[' || c == ']') {
            Falhar();
            return -1;
        }
        if (c != '\\')
            return static_cast<std::int32_t>(c);
        if (!Tem()) {
            Falhar();
            return -1;
        }
        const std::int32_t s = EscapeSimples(Atual());
        ++FI;
        if (s < 0)
            Falhar();
        return s;
    }

    TNo Classe()
    {
        bool negada = false;
        if (Tem() && Atual() == '^') {
            negada = true;
            ++FI;
        }
        TFaixas faixas;
        bool primeiro = true;
        while (ok) {
            if (!Tem()) {
                Falhar();
                break;
            }
            // ']' closes the class only after one item, so "[]" reaches CaractereDaClasse and
            // fails instead of giving an empty set.
            if (Atual() == ']' && !primeiro) {
                ++FI;
                break;
            }
            primeiro = false;
            // "-[" would start a class subtraction, which is not handled.
            if (Atual() == '-' && FI + 1 < FC.size() && FC[FI + 1] == '[') {
                Falhar(); // subtraction
                break;
            }
            if (Atual() == '\\' && FI + 1 < FC.size() && FC[FI + 1] == 'd') {
                FI += 2;
                soAscii = true;
                faixas.emplace_back('0', '9');
                continue;
            }
            const std::int32_t inicio = CaractereDaClasse();
            if (!ok)
                break;
            // A '-' forms a range unless it is last before ']', where it is literal: [a-z-] holds
            // a to z and '-'.
            if (Tem() && Atual() == '-' && FI + 1 < FC.size() && FC[FI + 1] != ']') {
                ++FI;
                const std::int32_t fim = CaractereDaClasse();
                if (!ok || fim < inicio) {
                    Falhar();
                    break;
                }
                faixas.emplace_back(inicio, fim);
            } else {
                faixas.emplace_back(inicio, inicio);
            }
        }
        // Ranges are sorted and merged where they overlap or touch, e.g. [a-fd-k] gives a-k, so
        // the complement can walk them in order.
        std::sort(faixas.begin(), faixas.end());
        TFaixas unidas;
        for (const auto& f : faixas) {
            if (!unidas.empty() && f.first <= unidas.back().second + 1)
                unidas.back().second = std::max(unidas.back().second, f.second);
            else
                unidas.push_back(f);
        }
        if (!negada)
            return Conjunto(std::move(unidas));
        // The complement fills the gaps from 0 to U+10FFFF: [^0-9] gives 0 to 47 and 58 to
        // U+10FFFF.
        TFaixas complemento;
        std::uint32_t proximo = 0;
        for (const auto& f : unidas) {
            if (f.first > proximo)
                complemento.emplace_back(proximo, f.first - 1);
            proximo = f.second + 1;
        }
        if (proximo <= MaiorCaractere)
            complemento.emplace_back(proximo, MaiorCaractere);
        return Conjunto(std::move(complemento));
    }

    std::vector<std::uint32_t> FC;
    std::size_t FI = 0;
};

// Thompson's construction: a state reads one class set (conjunto >= 0) and goes to `proximo`, or
// passes without reading to each of `vazios`.
struct TEstadoNfa
{
    int conjunto = -1;
    int proximo = -1;
    std::vector<int> vazios;
};

// Builds into shared vectors; each Conjunto node copies its ranges into conjuntos and gets a
// reading state pointing at its exit.
class TConstrutorNfa
{
public:
    std::vector<TEstadoNfa> estados;
    std::vector<TFaixas> conjuntos;
    bool ok = true;

    // The fragment's entry and its exit (a state without transitions yet).
    std::pair<int, int> Construir(const TNo& no)
    {
        // Over the limit, or after a failure, it keeps returning fresh unlinked states so callers
        // can finish; Compilar then sees ok false.
        if (!ok || estados.size() > LimiteEstadosNfa) {
            ok = false;
            return {Novo(), Novo()};
        }
        switch (no.tipo) {
        case TNo::Tipo::Conjunto: {
            const int s = Novo();
            const int e = Novo();
            conjuntos.push_back(no.faixas);
            estados[s].conjunto = static_cast<int>(conjuntos.size() - 1);
            estados[s].proximo = e;
            return {s, e};
        }
        case TNo::Tipo::Sequencia: {
            // Children chain by empty moves; an empty sequence returns its start as its exit.
            const int s = Novo();
            int fim = s;
            for (const TNo& f : no.filhos) {
                const auto [a, b] = Construir(f);
                estados[fim].vazios.push_back(a);
                fim = b;
            }
            return {s, fim};
        }
        case TNo::Tipo::Alternativa: {
            const int s = Novo();
            const int e = Novo();
            for (const TNo& f : no.filhos) {
                const auto [a, b] = Construir(f);
                estados[s].vazios.push_back(a);
                estados[b].vazios.push_back(e);
            }
            return {s, e};
        }
        case TNo::Tipo::Repeticao: {
            const int s = Novo();
            int fim = s;
            // Counted repetition copies the child: minimo mandatory copies, then a loop or
            // optional copies. a{2,} becomes a a (a)*, and a{1,3} becomes a followed by two
            // copies, each with an empty move straight to the exit.
            for (int i = 0; i < no.minimo; ++i) {
                const auto [a, b] = Construir(no.filhos.front());
                estados[fim].vazios.push_back(a);
                fim = b;
            }
            if (no.maximo < 0) {
                const int laco = Novo();
                const int e = Novo();
                estados[fim].vazios.push_back(laco);
                const auto [a, b] = Construir(no.filhos.front());
                estados[laco].vazios.push_back(a);
                estados[laco].vazios.push_back(e);
                estados[b].vazios.push_back(laco);
                return {s, e};
            }
            const int e = Novo();
            for (int i = no.minimo; i < no.maximo; ++i) {
                const auto [a, b] = Construir(no.filhos.front());
                estados[fim].vazios.push_back(a);
                estados[fim].vazios.push_back(e);
                fim = b;
            }
            estados[fim].vazios.push_back(e);
            return {s, e};
        }
        }
        ok = false;
        return {Novo(), Novo()};
    }

private:
    int Novo()
    {
        estados.emplace_back();
        return static_cast<int>(estados.size() - 1);
    }
};

} // namespace

std::unique_ptr<TExpressaoXsd> TExpressaoXsd::Compilar(std::string_view padrao)
{
    // Invalid UTF-8 in the pattern rejects it.
    std::vector<std::uint32_t> caracteres;
    for (std::size_t i = 0; i < padrao.size();) {
        const std::int32_t c = Decodificar(padrao, i);
        if (c < 0)
            return nullptr;
        caracteres.push_back(static_cast<std::uint32_t>(c));
    }
    TLeitor leitor(std::move(caracteres));
    const TNo raiz = leitor.Expressao();
    // Leftover input, such as an unmatched ')', rejects the whole pattern.
    if (!leitor.ok || !leitor.Fim())
        return nullptr;

    TConstrutorNfa nfa;
    const auto [inicio, fim] = nfa.Construir(raiz);
    // Construir checks the limit only on entry, so the final size is checked again.
    if (!nfa.ok || nfa.estados.size() > LimiteEstadosNfa)
        return nullptr;

    // The alphabet cut where any set starts or ends: each piece is one class.
    std::vector<std::uint32_t> cortes {0};
    // Each range start and the code point after each range end are cuts. Example: [0-9]+ gives
    // cuts 0, 48, 58, so three classes: below '0', the digits, and everything above '9'.
    for (const TFaixas& f : nfa.conjuntos)
        for (const auto& [a, b] : f) {
            cortes.push_back(a);
            if (b < MaiorCaractere)
                cortes.push_back(b + 1);
        }
    std::sort(cortes.begin(), cortes.end());
    cortes.erase(std::unique(cortes.begin(), cortes.end()), cortes.end());
    if (cortes.size() > static_cast<std::size_t>(LimiteClasses))
        return nullptr;

    std::unique_ptr<TExpressaoXsd> r(new TExpressaoXsd());
    r->FSoAscii = leitor.soAscii;
    r->FClasses = static_cast<int>(cortes.size());
    // The class of c is the index of the last cut not above it.
    auto classeDe = [&cortes](std::uint32_t c) {
        return static_cast<int>(std::upper_bound(cortes.begin(), cortes.end(), c) - cortes.begin()) - 1;
    };
    // Code points below 256 get a direct lookup table.
    for (std::uint32_t c = 0; c < 256; ++c)
        r->FClasseLatin1[c] = static_cast<std::uint8_t>(classeDe(c));
    // For code points from 256 up, FLimites lists the start of each class reaching past 255, the
    // first clamped to 256, for ClasseAcima to search. With cuts 0, 48, 58 only the last class
    // does, giving the limit 256 for class 2.
    for (std::size_t k = 0; k < cortes.size(); ++k)
        if (k + 1 == cortes.size() || cortes[k + 1] > 256) {
            r->FLimites.push_back(std::max<std::uint32_t>(cortes[k], 256));
            r->FClasseLimite.push_back(static_cast<std::uint16_t>(k));
        }

    // Which classes each set holds.
    std::vector<std::vector<std::uint8_t>> contem(nfa.conjuntos.size(), std::vector<std::uint8_t>(cortes.size(), 0));
    // Every range boundary is a cut, so a range covers whole classes, from the class of its start
    // to the last class starting within it.
    for (std::size_t s = 0; s < nfa.conjuntos.size(); ++s)
        for (const auto& [a, b] : nfa.conjuntos[s])
            for (int k = classeDe(a); k < r->FClasses && cortes[k] <= b; ++k)
                contem[s][k] = 1;

    // Subset construction: a deterministic state is the set of reading states reachable without
    // reading, plus whether the end is reachable.
    std::vector<std::uint8_t> visto(nfa.estados.size(), 0);
    std::vector<int> pilha;
    // Follows empty moves from the given states, keeping only reading states and the end, sorted
    // so equal sets compare equal as map keys.
    auto fechar = [&](const std::vector<int>& de, std::vector<int>& saida) {
        saida.clear();
        std::fill(visto.begin(), visto.end(), 0);
        pilha = de;
        for (int s : de)
            visto[s] = 1;
        while (!pilha.empty()) {
            const int s = pilha.back();
            pilha.pop_back();
            if (nfa.estados[s].conjunto >= 0 || s == fim)
                saida.push_back(s);
            for (int v : nfa.estados[s].vazios)
                if (!visto[v]) {
                    visto[v] = 1;
                    pilha.push_back(v);
                }
        }
        std::sort(saida.begin(), saida.end());
    };
    std::map<std::vector<int>, int> indice;
    std::vector<std::vector<int>> conjuntosDfa;
    std::vector<int> fechado;
    // State 0 is the closure of the start; Casa begins there.
    fechar({inicio}, fechado);
    indice.emplace(fechado, 0);
    conjuntosDfa.push_back(fechado);
    std::vector<int> alvo;
    for (std::size_t d = 0; d < conjuntosDfa.size(); ++d) {
        if (conjuntosDfa.size() > LimiteEstadosDfa)
            return nullptr;
        // Copied, not referenced, because pushing new sets onto conjuntosDfa in this loop may
        // reallocate it.
        const std::vector<int> atual = conjuntosDfa[d];
        // Final when the end state is reachable without reading.
        r->FFinal.push_back(std::binary_search(atual.begin(), atual.end(), fim) ? 1 : 0);
        // Rows are appended in state order, FClasses entries each, so state d's row starts at d *
        // FClasses, as Casa indexes it.
        for (int k = 0; k < r->FClasses; ++k) {
            alvo.clear();
            for (int s : atual)
                if (nfa.estados[s].conjunto >= 0 && contem[nfa.estados[s].conjunto][k])
                    alvo.push_back(nfa.estados[s].proximo);
            // -1 is a dead transition; Casa fails on it at once.
            if (alvo.empty()) {
                r->FTransicoes.push_back(-1);
                continue;
            }
            fechar(alvo, fechado);
            if (fechado.empty()) {
                r->FTransicoes.push_back(-1);
                continue;
            }
            // Equal closures share one state; a new one is queued and gets its row later in this
            // same loop.
            const auto [it, novo] = indice.emplace(fechado, static_cast<int>(conjuntosDfa.size()));
            if (novo)
                conjuntosDfa.push_back(fechado);
            r->FTransicoes.push_back(it->second);
        }
    }
    return r;
}

// Precondition: c is at least 256, the first entry of FLimites; the class is that of the last
// limit not above c.
int TExpressaoXsd::ClasseAcima(std::uint32_t c) const
{
    const auto it = std::upper_bound(FLimites.begin(), FLimites.end(), c);
    return FClasseLimite[static_cast<std::size_t>(it - FLimites.begin()) - 1];
}

bool TExpressaoXsd::Casa(std::string_view valor) const
{
    std::int32_t estado = 0;
    for (std::size_t i = 0; i < valor.size();) {
        const auto b = static_cast<unsigned char>(valor[i]);
        std::uint32_t c = b;
        // ASCII bytes are used as they are; longer sequences are decoded, and a pattern using \d
        // refuses them outright.
        if (b < 0x80) {
            ++i;
        } else {
            if (FSoAscii)
                return false;
            const std::int32_t d = Decodificar(valor, i);
            if (d < 0)
                return false;
            c = static_cast<std::uint32_t>(d);
        }
        // One table lookup per character: row estado, column the character's class.
        estado = FTransicoes[static_cast<std::size_t>(estado) * static_cast<std::size_t>(FClasses)
                             + static_cast<std::size_t>(Classe(c))];
        if (estado < 0)
            return false;
    }
    // An empty value is accepted only if state 0 is final.
    return FFinal[static_cast<std::size_t>(estado)] != 0;
}
