#pragma once

// Field look-ups shared by the group readers of TNFeXmlReader. A field is the direct child of a
// group with that local name (prefixes and namespaces play no part); a missing child reads as
// empty content, so every reader here stores the empty value of its type for it. The value goes
// by the content rules (ConteudoXml.h) into the property of the destination's type: text, int
// (tcInt), Currency (decimal to four places by NBR 5891), double (decimal with every place) or
// TDateTime.

#include <functional>

#include <QList>
#include <QString>

#include "nfe/model/codes/TFisTipoCampo.h"
#include "nfe/model/xml/ConteudoXml.h"
#include "nfe/model/xml/TXmlElemento.h"

namespace LeituraNFe {

// Reads a reply text: `ler` gets its root element. False for an empty text, a text that is no
// XML document, or when `ler` returns false or raises; never raises.
[[nodiscard]] bool LerRetorno(const QString& xml, const std::function<bool(const TXmlElemento& raiz)>& ler);

// The first direct child of that name, or nothing (also when `pai` is nothing).
[[nodiscard]] TXmlElemento Filho(const TXmlElemento& pai, const char* tag);
// Every direct child of that name, in document order.
[[nodiscard]] QList<TXmlElemento> Filhos(const TXmlElemento& pai, const char* tag);

// The element's text content, trimmed; empty for nothing.
[[nodiscard]] QString Conteudo(const TXmlElemento& elemento);
// The trimmed text of the child `tag` (tcStr).
[[nodiscard]] QString Texto(const TXmlElemento& pai, const char* tag);
// The child's integer (tcInt) as its decimal text: "04" reads "4", a missing one "0".
[[nodiscard]] QString InteiroComoTexto(const TXmlElemento& pai, const char* tag);
// The child `CNPJ`, or `CPF` when that is empty.
[[nodiscard]] QString CNPJCPF(const TXmlElemento& pai);

void Ler(const TXmlElemento& pai, const char* tag, QString& destino);
void Ler(const TXmlElemento& pai, const char* tag, int& destino);
void Ler(const TXmlElemento& pai, const char* tag, Currency& destino);
void Ler(const TXmlElemento& pai, const char* tag, double& destino);
// tcDat and tcDatHor follow the date-time rule; see ConteudoDataHora for the others.
void Ler(const TXmlElemento& pai, const char* tag, TDateTime& destino,
         TFisTipoCampo tipo = TFisTipoCampo::tcDat);

// A code through a tolerant conversion: an unknown code gives the table's first value, silently.
template <class E>
void LerTolerante(const TXmlElemento& pai, const char* tag, E& destino, E (*conversao)(bool&, const QString&))
{
    bool ok = false;
    destino = conversao(ok, Texto(pai, tag));
}

// The same for a code written as an integer ("01" matches the code "1").
template <class E>
void LerToleranteInteiro(const TXmlElemento& pai, const char* tag, E& destino,
                         E (*conversao)(bool&, const QString&))
{
    bool ok = false;
    destino = conversao(ok, InteiroComoTexto(pai, tag));
}

// A code through a strict conversion, which raises EFisException on an unknown non-empty code.
template <class E>
void LerEstrito(const TXmlElemento& pai, const char* tag, E& destino, E (*conversao)(const QString&))
{
    destino = conversao(Texto(pai, tag));
}

} // namespace LeituraNFe
