#pragma once

// The memory of one TXmlDocumento: nodes and texts are carved out of large blocks and dropped
// all at once, and Limpar keeps the blocks for the next tree, so a writer that regenerates its
// document allocates nothing once warm. Names and namespace URIs are interned for the arena's
// whole life: the same name gives the same view every time, without converting it again.
// Internal to the XML layer.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QString>
#include <QStringView>

#include "nfe/model/xml/TNoXml.h"

class TArenaXml
{
public:
    TArenaXml() = default;
    TArenaXml(const TArenaXml&) = delete;
    TArenaXml& operator=(const TArenaXml&) = delete;

    // A value-initialised object that lives until Limpar; its destructor never runs.
    template <class T>
    [[nodiscard]] T* Novo()
    {
        static_assert(std::is_trivially_destructible_v<T>);
        return ::new (Reservar(sizeof(T), alignof(T))) T();
    }

    // A copy followed by a NUL (not counted), until Limpar.
    [[nodiscard]] std::string_view Copiar(std::string_view texto)
    {
        const std::size_t n = texto.size();
        char* p = Reservar(n + 1, 1);
        const char* s = texto.data();
        // A field's text is a few bytes: two overlapping words copy it without a call.
        if (n >= 8 && n <= 16) {
            std::memcpy(p, s, 8);
            std::memcpy(p + n - 8, s + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(p, s, 4);
            std::memcpy(p + n - 4, s + n - 4, 4);
        } else if (n != 0) {
            std::memcpy(p, s, n);
        }
        p[n] = '\0';
        return {p, n};
    }
    // The text as UTF-8 (as QString::toUtf8 converts it), followed by a NUL, until Limpar.
    [[nodiscard]] std::string_view CopiarUtf8(QStringView texto);

    // An element or attribute name, or a namespace URI, as UTF-8 followed by a NUL; interned.
    // A QString whose text is static (QStringLiteral, or fromRawData over a table that lives as
    // long as the program) is found by where its text lives, without reading it.
    [[nodiscard]] std::string_view Nome(const QString& nome)
    {
        // A static name found by its address gives its text without visiting the interned entry.
        if (!nome.data_ptr().isMutable()) {
            if (const Atalho* atalho = AtalhoDe(nome))
                return {atalho->utf8, atalho->tamanhoUtf8};
        }
        return NomeInternado(nome);
    }
    // The namespace of that URI without prefix, interned like the names. A writer gives the same
    // static URI for every element: the last one is answered without a look-up.
    [[nodiscard]] const TNsXml* NamespaceSemPrefixo(const QString& uri)
    {
        if (uri.constData() == FUltimoNsDados && uri.size() == FUltimoNsTamanho && !uri.data_ptr().isMutable())
            return FUltimoNs;
        return NamespaceSemPrefixoInternado(uri);
    }

    // An element named by a static text already interned, in no namespace (empty URI) or in the
    // static namespace asked for last, made without a call; nothing when the name or the URI is
    // another, or the current block is full (the caller then takes the general way).
    [[nodiscard]] TNoXml* ElementoConhecido(const QString& nome, const QString& uri)
    {
        if (nome.data_ptr().isMutable())
            return nullptr;
        const Atalho* atalho = AtalhoDe(nome);
        if (atalho == nullptr)
            return nullptr;
        const TNsXml* ns = nullptr;
        if (!uri.isEmpty()) {
            if (uri.constData() != FUltimoNsDados || uri.size() != FUltimoNsTamanho || uri.data_ptr().isMutable())
                return nullptr;
            ns = FUltimoNs;
        }
        const std::uintptr_t alinhado =
            (reinterpret_cast<std::uintptr_t>(FPos) + alignof(TNoXml) - 1) & ~(alignof(TNoXml) - 1);
        if (FPos == nullptr || alinhado + sizeof(TNoXml) > reinterpret_cast<std::uintptr_t>(FFim))
            return nullptr;
        FPos = reinterpret_cast<char*>(alinhado + sizeof(TNoXml));
        // Every member written once, without clearing the whole node first.
        return ::new (reinterpret_cast<void*>(alinhado)) TNoXml {TTipoNoXml::Elemento,
                                                                 {atalho->utf8, atalho->tamanhoUtf8},
                                                                 {},
                                                                 ns,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 this};
    }

    // Forgets every node and text made since the last Limpar; interned names stay.
    void Limpar();

    // Room to reserve for the next serialised text of the whole document: a little more than
    // the last one took (its own slack for what is then inserted into it), nothing at first.
    [[nodiscard]] qsizetype ReservaDoTexto() const
    {
        const qsizetype anterior = FTamanhoTexto.load(std::memory_order_relaxed);
        return anterior == 0 ? 0 : anterior + anterior / 8 + 4096;
    }
    void LembrarTamanhoDoTexto(qsizetype tamanho) const { FTamanhoTexto.store(tamanho, std::memory_order_relaxed); }

private:
    struct Bloco
    {
        std::unique_ptr<char[]> dados;
        std::size_t tamanho = 0;
    };
    struct Interno
    {
        std::size_t hash = 0;
        std::u16string_view chave;
        std::string_view utf8;
        TNsXml* ns = nullptr;
    };
    // Static texts by address and size: 512 sets of two ways, the one used last first, a set in
    // one cache line (32 KB in all: the writer's ~700 name literals fit without a larger table
    // crowding the cache).
    struct Atalho
    {
        const QChar* dados = nullptr;
        std::int32_t tamanho = -1;
        std::uint32_t tamanhoUtf8 = 0;
        const char* utf8 = nullptr;
        const Interno* interno = nullptr;
    };

    [[nodiscard]] char* Reservar(std::size_t tamanho, std::size_t alinhamento)
    {
        const auto endereco = reinterpret_cast<std::uintptr_t>(FPos);
        const std::uintptr_t alinhado = (endereco + alinhamento - 1) & ~(alinhamento - 1);
        if (FPos != nullptr && alinhado + tamanho <= reinterpret_cast<std::uintptr_t>(FFim)) {
            FPos = reinterpret_cast<char*>(alinhado + tamanho);
            return reinterpret_cast<char*>(alinhado);
        }
        return ReservarEmOutroBloco(tamanho, alinhamento);
    }
    [[nodiscard]] char* ReservarEmOutroBloco(std::size_t tamanho, std::size_t alinhamento);
    [[nodiscard]] char* ReservarPermanente(std::size_t tamanho, std::size_t alinhamento);
    [[nodiscard]] const Interno* Internar(QStringView texto);
    [[nodiscard]] const Interno* Internar(const QString& texto)
    {
        // Static text never changes under its address (a QString over it has no data block of its
        // own): looked up by the address first.
        if (texto.data_ptr().isMutable())
            return Internar(QStringView(texto));
        if (const Atalho* atalho = AtalhoDe(texto))
            return atalho->interno;
        return InternarEstatico(texto);
    }
    // The first of the two ways of the set where a static text's entry may be.
    [[nodiscard]] static std::size_t IndiceAtalho(const QChar* dados, qsizetype tamanho)
    {
        const std::uint64_t chave =
            reinterpret_cast<std::uintptr_t>(dados) ^ (static_cast<std::uint64_t>(tamanho) << 48);
        return static_cast<std::size_t>((chave * 0x9E3779B97F4A7C15ULL) >> 55) * 2;
    }
    [[nodiscard]] const Atalho* AtalhoDe(const QString& texto) const
    {
        const Atalho* conjunto = &FAtalhos[IndiceAtalho(texto.constData(), texto.size())];
        for (int via = 0; via < 2; ++via)
            if (conjunto[via].dados == texto.constData() && conjunto[via].tamanho == texto.size())
                return &conjunto[via];
        return nullptr;
    }
    [[nodiscard]] std::string_view NomeInternado(const QString& nome);
    [[nodiscard]] const TNsXml* NamespaceSemPrefixoInternado(const QString& uri);
    [[nodiscard]] const Interno* InternarEstatico(const QString& texto);

    std::vector<Bloco> FBlocos;
    std::size_t FBloco = 0;
    char* FPos = nullptr;
    char* FFim = nullptr;

    std::vector<Bloco> FPermanentes;
    char* FPosPermanente = nullptr;
    char* FFimPermanente = nullptr;
    // Open addressing; a power of two in size, at most half full.
    std::vector<Interno*> FInternos;
    std::size_t FQuantosInternos = 0;
    // The last static namespace URI asked for and its interned namespace (both live as long as the
    // program and the arena).
    const QChar* FUltimoNsDados = nullptr;
    qsizetype FUltimoNsTamanho = -1;
    const TNsXml* FUltimoNs = nullptr;
    alignas(64) std::array<Atalho, 1024> FAtalhos {};
    // Size of the last whole-document text (serialising is const; several threads may do it).
    mutable std::atomic<qsizetype> FTamanhoTexto {0};
};
