/*
 * Implements the field look-ups over a parsed TXmlDocumento. LerRetorno parses a reply and hands
 * its root to a callback. Filho and Filhos walk an element's direct children by name, Texto chains
 * Filho into trimmed content, and the Ler overloads pass that text to a ConteudoXml conversion. A
 * missing child travels as a null TXmlElemento, which Conteudo turns into empty text, so every
 * reader ends with its type's empty value instead of failing.
 */
#include "nfe/model/xml/LeituraNFe.h"

#include <optional>

#include "nfe/model/xml/RenderizacaoCampo.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/model/xml/TNoXml.h"

namespace LeituraNFe {

namespace {

bool temNome(const TNoXml* no, const char* tag)
{
    // Only element nodes can match. A text or comment child never counts, whatever its nome holds.
    return no->tipo == TTipoNoXml::Elemento && no->nome == tag;
}

} // namespace

bool LerRetorno(const QString& xml, const std::function<bool(const TXmlElemento& raiz)>& ler)
{
    if (xml.isEmpty())
        return false;
    // Any std::exception from parsing or from `ler` becomes false here.
    try {
        const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(xml.toUtf8());
        // `ler` runs only when parsing gave a document that has a root.
        return doc && doc->Raiz() && ler(doc->Raiz());
    } catch (const std::exception&) {
        return false;
    }
}

TXmlElemento Filho(const TXmlElemento& pai, const char* tag)
{
    if (!pai)
        return {};
    // Walks the sibling chain from the first child. The first match wins, so with a repeated tag
    // the earliest one is read.
    for (TNoXml* no = pai.no()->primeiro; no; no = no->proximo) {
        if (temNome(no, tag))
            return TXmlElemento(no);
    }
    return {};
}

QList<TXmlElemento> Filhos(const TXmlElemento& pai, const char* tag)
{
    QList<TXmlElemento> lista;
    if (!pai)
        return lista;
    for (TNoXml* no = pai.no()->primeiro; no; no = no->proximo) {
        if (temNome(no, tag))
            lista.append(TXmlElemento(no));
    }
    return lista;
}

QString Conteudo(const TXmlElemento& elemento)
{
    return elemento ? Aparar(elemento.Texto()) : QString();
}

QString Texto(const TXmlElemento& pai, const char* tag)
{
    return Conteudo(Filho(pai, tag));
}

QString InteiroComoTexto(const TXmlElemento& pai, const char* tag)
{
    // For example, "04" gives 4 and then "4", while empty text for a missing child gives "0".
    return QString::number(ConteudoInteiro(Texto(pai, tag)));
}

QString CNPJCPF(const TXmlElemento& pai)
{
    const QString cnpj = Texto(pai, "CNPJ");
    // A CNPJ element that is present but blank also falls back to CPF.
    return cnpj.isEmpty() ? Texto(pai, "CPF") : cnpj;
}

void Ler(const TXmlElemento& pai, const char* tag, QString& destino)
{
    destino = Texto(pai, tag);
}

void Ler(const TXmlElemento& pai, const char* tag, int& destino)
{
    destino = ConteudoInteiro(Texto(pai, tag));
}

void Ler(const TXmlElemento& pai, const char* tag, Currency& destino)
{
    destino = ConteudoCurrency(Texto(pai, tag));
}

void Ler(const TXmlElemento& pai, const char* tag, double& destino)
{
    destino = ConteudoDouble(Texto(pai, tag));
}

void Ler(const TXmlElemento& pai, const char* tag, TDateTime& destino, TFisTipoCampo tipo)
{
    destino = ConteudoDataHora(Texto(pai, tag), tipo);
}

} // namespace LeituraNFe
