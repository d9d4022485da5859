#pragma once

// Text of a TXmlDocumento tree: the serialised form, byte for byte as libxml2's saver writes the
// same tree (UTF-8, no declaration, no indentation, empty elements with an end tag), and the
// Canonical XML 1.0 form (without comments) of a subtree, as libxml2's canonicaliser gives it
// for an enveloped signature's same-document reference. Internal to the XML layer.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QByteArray>

#include "nfe/model/xml/TNoXml.h"

namespace EscritaXml {

// A namespace declaration written on a node besides its own (a subtree standing alone carries
// the declarations of its ancestors that it uses).
struct TDeclaracaoExtra
{
    const TNoXml* no = nullptr;
    TNsXml ns;
};

// Offsets of one element in the serialised text: its "<", the end of its start tag (after ">"),
// the "</" of its end tag and the end of it.
struct TMarca
{
    const TNoXml* no = nullptr;
    qsizetype inicio = -1;
    qsizetype fimAbertura = -1;
    qsizetype inicioFechamento = -1;
    qsizetype fim = -1;
};

struct TResultado
{
    // Below the apex's start tag, the text is the apex's canonical form byte for byte (so that a
    // digest can read it from the text).
    bool igualAoCanonico = true;
    // No text or attribute holds a character that XML 1.0 does not allow (a control character,
    // U+FFFE, U+FFFF): a parser reads the text back.
    bool bemFormado = true;
};

// Appends the serialised subtree to `saida`. `codificacaoDeclarada`: the parsed text named its
// encoding (attribute values then keep characters outside ASCII). Marks are filled for the
// elements they name.
TResultado Escrever(const TNoXml* raiz, bool codificacaoDeclarada, QByteArray& saida,
                    std::span<const TDeclaracaoExtra> extras = {}, std::span<TMarca> marcas = {},
                    const TNoXml* apice = nullptr);

// What a signer looks for while the document is written, in the same walk: the first element
// named `nomePai` (where the Signature goes) and the first named `nomeAssinado` (the signed one,
// which becomes the apex), the values of every `nomeId` attribute (a repeated one makes the
// reference ambiguous), whether the first `nomePai` holds another element of that name, and the
// last child element of it named "Signature". The marks are those three elements' offsets.
struct TBuscaAssinatura
{
    std::string_view nomePai;
    std::string_view nomeAssinado;
    std::string_view nomeId;
    const TNoXml* pai = nullptr;
    const TNoXml* assinado = nullptr;
    std::optional<std::string_view> id;
    bool paiDentroDoPai = false;
    std::vector<std::string_view> ids;
    std::array<TMarca, 3> marcas {}; // the signed element, the parent, its last "Signature"
};

// Writes the document as Escrever does, finding what `busca` names on the way.
TResultado EscreverParaAssinar(const TNoXml* raiz, bool codificacaoDeclarada, QByteArray& saida,
                               TBuscaAssinatura& busca);

// Appends the canonical form of the subtree at `apice`, or only the apex's canonical start tag.
void EscreverCanonico(const TNoXml* apice, QByteArray& saida);
void EscreverInicioCanonico(const TNoXml* apice, QByteArray& saida);

} // namespace EscritaXml
