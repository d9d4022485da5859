/*
 * Carves nodes and texts out of reusable blocks, and interned names and namespaces out of separate
 * permanent blocks that Limpar never touches. Reservar advances FPos inside the current block and
 * falls back to ReservarEmOutroBloco, which keeps every block in use at the front of FBlocos so
 * that Limpar can rewind to the first. Internar keeps an open-addressing table of pointers to
 * permanent Interno entries holding each name in UTF-16 and UTF-8. InternarEstatico adds an
 * address-keyed shortcut for static QStrings, and namespace lookups hang one permanent TNsXml off
 * each entry and remember the last static URI.
 */
#include "nfe/model/xml/TArenaXml.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include <QByteArray>

namespace {

// Default block size; a request larger than this gets a block sized exactly to it plus its
// alignment.
constexpr std::size_t TamanhoBloco = 64 * 1024;
// Bytes past the end of every block that are never handed out: the text writer reads 16 bytes at a
// time and may pass the end of the last text of a block.
constexpr std::size_t Folga = 16;
// Blocks kept by Limpar; a rare huge document does not hold its memory for ever.
constexpr std::size_t BlocosMantidos = 32;
// Past this many distinct names, new ones are copied instead of interned.
constexpr std::size_t LimiteInternos = 8192;

// Rounds p up to the next multiple of alinhamento, for example address 0x1003 with alignment 8
// moves forward 5 to 0x1008; the outer modulo makes an already aligned address move by 0.
char* alinhar(char* p, std::size_t alinhamento)
{
    const auto endereco = reinterpret_cast<std::uintptr_t>(p);
    return p + ((alinhamento - endereco % alinhamento) % alinhamento);
}

std::size_t hashDe(QStringView texto)
{
    // FNV-1a over the UTF-16 code units: names are short and this is the hot path of CriarElemento.
    std::size_t h = 1469598103934665603ULL;
    for (const QChar c : texto) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace

char* TArenaXml::ReservarEmOutroBloco(std::size_t tamanho, std::size_t alinhamento)
{
    // The next kept block that fits, or a new one; kept blocks too small for this request stay
    // for later trees.
    const std::size_t necessario = tamanho + alinhamento;
    // With no block yet the search starts at index 0; otherwise it starts just past the block in
    // use, so blocks already holding this tree are never handed out again.
    const std::size_t proximo = FPos == nullptr ? 0 : FBloco + 1;
    std::size_t i = proximo;
    while (i < FBlocos.size() && FBlocos[i].tamanho < necessario)
        ++i;
    if (i >= FBlocos.size()) {
        Bloco novo;
        // For example, 100 KB aligned to 8 needs 102408 bytes, more than the default, so the new
        // block is exactly that size; the extra Folga bytes are allocated and zeroed but lie past
        // FFim.
        novo.tamanho = std::max(TamanhoBloco, necessario);
        novo.dados.reset(new char[novo.tamanho + Folga]());
        FBlocos.push_back(std::move(novo));
        i = FBlocos.size() - 1;
    }
    // Moving the chosen block to the slot right after the current one keeps blocks in use
    // contiguous from index 0, which Limpar relies on when it rewinds to the front block.
    std::swap(FBlocos[i], FBlocos[proximo]);
    FBloco = proximo;
    char* p = alinhar(FBlocos[proximo].dados.get(), alinhamento);
    FPos = p + tamanho;
    FFim = FBlocos[proximo].dados.get() + FBlocos[proximo].tamanho;
    return p;
}

char* TArenaXml::ReservarPermanente(std::size_t tamanho, std::size_t alinhamento)
{
    // The first call, with no permanent block yet, goes straight to allocating one.
    char* p = FPosPermanente != nullptr ? alinhar(FPosPermanente, alinhamento) : nullptr;
    if (p == nullptr || tamanho > static_cast<std::size_t>(FFimPermanente - p)) {
        Bloco novo;
        // Any room left in the previous permanent block is abandoned, and that block stays owned
        // by FPermanentes for the arena's life.
        novo.tamanho = std::max<std::size_t>(16 * 1024, tamanho + alinhamento);
        novo.dados.reset(new char[novo.tamanho + Folga]());
        p = alinhar(novo.dados.get(), alinhamento);
        FFimPermanente = novo.dados.get() + novo.tamanho;
        FPermanentes.push_back(std::move(novo));
    }
    FPosPermanente = p + tamanho;
    return p;
}

void TArenaXml::Limpar()
{
    // Blocks past the first 32 are freed; the kept ones keep their contents, which later trees
    // overwrite.
    if (FBlocos.size() > BlocosMantidos)
        FBlocos.resize(BlocosMantidos);
    FBloco = 0;
    FPos = nullptr;
    FFim = nullptr;
    if (!FBlocos.empty()) {
        // The rewind works only because ReservarEmOutroBloco keeps the block in use at index 0.
        FPos = FBlocos.front().dados.get();
        FFim = FPos + FBlocos.front().tamanho;
    }
}

std::string_view TArenaXml::CopiarUtf8(QStringView texto)
{
    const qsizetype n = texto.size();
    const char16_t* u = texto.utf16();
    qsizetype i = 0;
    // Finds the first non-ASCII code unit; only when one exists is a temporary UTF-8 conversion
    // made.
    while (i < n && u[i] < 0x80)
        ++i;
    if (i < n) {
        const QByteArray utf8 = texto.toUtf8();
        return Copiar(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    char* p = Reservar(static_cast<std::size_t>(n) + 1, 1);
    // Every unit is below 0x80 here, so narrowing each one gives its UTF-8 byte, for example "abc"
    // becomes 3 bytes plus a NUL.
    for (i = 0; i < n; ++i)
        p[i] = static_cast<char>(u[i]);
    p[n] = '\0';
    return {p, static_cast<std::size_t>(n)};
}

const TArenaXml::Interno* TArenaXml::Internar(QStringView texto)
{
    const std::size_t h = hashDe(texto);
    if (!FInternos.empty()) {
        const std::size_t mascara = FInternos.size() - 1;
        // Linear probing; the table is never more than half full, so an empty slot always ends the
        // loop.
        for (std::size_t i = h & mascara;; i = (i + 1) & mascara) {
            const Interno* e = FInternos[i];
            if (e == nullptr)
                break;
            if (e->hash == h && e->chave.size() == static_cast<std::size_t>(texto.size())
                && std::memcmp(e->chave.data(), texto.utf16(), e->chave.size() * sizeof(char16_t)) == 0)
                return e;
        }
    }
    // Once the limit is reached an unknown name gets nullptr, and callers fall back to a copy that
    // lasts only until Limpar.
    if (FQuantosInternos >= LimiteInternos)
        return nullptr;
    // Grows before inserting so the table stays at most half full: the first insert makes 256
    // slots, and the 129th makes 512, since (128+1)*2 exceeds 256.
    if ((FQuantosInternos + 1) * 2 > FInternos.size()) {
        std::vector<Interno*> maior(std::max<std::size_t>(256, FInternos.size() * 2), nullptr);
        const std::size_t mascara = maior.size() - 1;
        for (Interno* e : FInternos) {
            if (e == nullptr)
                continue;
            // Rehashing uses the stored hash, so keys are not read again.
            std::size_t i = e->hash & mascara;
            while (maior[i] != nullptr)
                i = (i + 1) & mascara;
            maior[i] = e;
        }
        FInternos.swap(maior);
    }
    auto* e = ::new (ReservarPermanente(sizeof(Interno), alignof(Interno))) Interno();
    e->hash = h;
    auto* chave = reinterpret_cast<char16_t*>(ReservarPermanente(sizeof(char16_t) * (texto.size() + 1), alignof(char16_t)));
    std::memcpy(chave, texto.utf16(), sizeof(char16_t) * static_cast<std::size_t>(texto.size()));
    e->chave = {chave, static_cast<std::size_t>(texto.size())};
    const QByteArray utf8 = texto.toUtf8();
    char* bytes = ReservarPermanente(static_cast<std::size_t>(utf8.size()) + 1, 1);
    // Copies utf8.size()+1 bytes, so the terminating NUL that QByteArray keeps after its data
    // comes along.
    std::memcpy(bytes, utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1);
    e->utf8 = {bytes, static_cast<std::size_t>(utf8.size())};
    const std::size_t mascara = FInternos.size() - 1;
    std::size_t i = h & mascara;
    while (FInternos[i] != nullptr)
        i = (i + 1) & mascara;
    FInternos[i] = e;
    ++FQuantosInternos;
    return e;
}

const TArenaXml::Interno* TArenaXml::InternarEstatico(const QString& texto)
{
    const Interno* e = Internar(QStringView(texto));
    // The shortcut stores the sizes in 32-bit fields, so texts too large for them are interned
    // without a shortcut.
    if (e != nullptr && texto.size() <= std::numeric_limits<std::int32_t>::max()
        && e->utf8.size() <= std::numeric_limits<std::uint32_t>::max()) {
        // IndiceAtalho yields an even index of at most 1022 (9 bits times 2), so conjunto[1] stays
        // inside the 1024 entries.
        Atalho* conjunto = &FAtalhos[IndiceAtalho(texto.constData(), texto.size())];
        // The previous way 0 moves to way 1, dropping whatever way 1 held; the newest static text
        // is checked first.
        conjunto[1] = conjunto[0];
        conjunto[0] = {texto.constData(), static_cast<std::int32_t>(texto.size()),
                       static_cast<std::uint32_t>(e->utf8.size()), e->utf8.data(), e};
    }
    return e;
}

std::string_view TArenaXml::NomeInternado(const QString& nome)
{
    const Interno* e = Internar(nome);
    return e != nullptr ? e->utf8 : CopiarUtf8(nome);
}

const TNsXml* TArenaXml::NamespaceSemPrefixoInternado(const QString& uri)
{
    auto* e = const_cast<Interno*>(Internar(uri));
    // With the intern table full, the namespace is made in the block arena, so it lasts only until
    // Limpar and is not remembered.
    if (e == nullptr) {
        TNsXml* ns = Novo<TNsXml>();
        ns->uri = CopiarUtf8(uri);
        return ns;
    }
    if (e->ns == nullptr) {
        e->ns = ::new (ReservarPermanente(sizeof(TNsXml), alignof(TNsXml))) TNsXml();
        // The namespace shares the interned UTF-8 text, so both live as long as the arena.
        e->ns->uri = e->utf8;
    }
    // Only a static URI is remembered, because its text never changes under its address, while a
    // mutable QString's buffer could be freed and its address reused.
    if (!uri.data_ptr().isMutable()) {
        FUltimoNsDados = uri.constData();
        FUltimoNsTamanho = uri.size();
        FUltimoNs = e->ns;
    }
    return e->ns;
}
