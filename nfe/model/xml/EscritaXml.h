#pragma once

// Text of a TXmlDocumento tree: the serialised form, byte for byte as libxml2's saver writes the
// same tree (UTF-8, no declaration, no indentation, empty elements with an end tag), and the
// Canonical XML 1.0 form (without comments) of a subtree, as libxml2's canonicaliser gives it
// for an enveloped signature's same-document reference. Internal to the XML layer.

#include <span>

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

// Appends the canonical form of the subtree at `apice`, or only the apex's canonical start tag.
void EscreverCanonico(const TNoXml* apice, QByteArray& saida);
void EscreverInicioCanonico(const TNoXml* apice, QByteArray& saida);

} // namespace EscritaXml
