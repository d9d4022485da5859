/*
 * Builds the group-test document on NFeExemplo's sample and reads the generated text back for path
 * queries. The constructor takes the NFC-e sample for model 65 and the NF-e sample for any other
 * model, then sets the layout. It also sets the alert pattern that Alerta and AlertaOcorrencias
 * reproduce, so expected alerts compare as plain strings. Items from NovoItem go into nfe before
 * Gerar. Elemento, Filhos, Valor and Tem see only what the last Gerar read, and find nothing
 * before the first.
 */
#include "tests/nfe/model/xml/GruposTeste.h"

#include <QRegularExpression>

#include "tests/nfe/model/xml/NFeExemplo.h"

TDocumentoGrupos::TDocumentoGrupos(int modelo, double versao)
{
    if (modelo == 65)
        NFeExemplo::PreencherNFCe(nfe);
    else
        NFeExemplo::Preencher(nfe);
    // Set after filling, which would otherwise leave the version 4 that Preencher sets.
    nfe.infNFe.Versao = versao;
    writer.Opcoes().FormatoAlerta = QStringLiteral("%ID%|%TAG%|%MSG%");
}

TDetCollectionItem& TDocumentoGrupos::NovoItem()
{
    TDetCollectionItem& item = nfe.Det.New();
    TProd& prod = item.Prod;
    // The item number is the new count, so the second item gets nItem 2, cProd "P2" and xProd
    // "PRODUTO 2".
    prod.nItem = nfe.Det.Count();
    prod.cProd = QStringLiteral("P%1").arg(prod.nItem);
    prod.cEAN = QStringLiteral("SEM GTIN");
    prod.cEANTrib = prod.cEAN;
    prod.xProd = QStringLiteral("PRODUTO %1").arg(prod.nItem);
    prod.NCM = QStringLiteral("21069090");
    prod.CFOP = QStringLiteral("5102");
    prod.uCom = QStringLiteral("UN");
    prod.qCom = Currency(1);
    prod.vUnCom = 10.0;
    prod.vProd = Currency(10);
    prod.uTrib = prod.uCom;
    prod.qTrib = prod.qCom;
    prod.vUnTrib = prod.vUnCom;
    // A group for either regime of the emitter.
    item.Imposto.ICMS.CST = TCSTIcms::cst00;
    item.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    return item;
}

void TDocumentoGrupos::Gerar()
{
    writer.GerarXml();
    FXml = writer.Document().XmlTexto();
    FLido = TXmlDocumento::Ler(FXml.toUtf8());
}

TXmlElemento TDocumentoGrupos::Elemento(const QString& caminho) const
{
    // Before any Gerar, or when the text did not parse, every path finds nothing.
    if (!FLido)
        return {};
    // Steps start below infNFe, found in the NFe namespace, and indexes are zero-based: "det[1]"
    // is the second det.
    TXmlElemento atual = FLido->Raiz().Procurar(QStringLiteral("infNFe"), QString::fromUtf16(NAMESPACE_NFE));
    // A step is a word with an optional bracketed index; a step such as "det[-1]" or "a.b" fails
    // to match, and the whole path finds nothing.
    static const QRegularExpression passo(QStringLiteral("^(\\w+)(?:\\[(\\d+)\\])?$"));
    for (const QString& parte : caminho.split(u'/', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = passo.match(parte);
        if (!m.hasMatch() || atual.isNull())
            return {};
        const QList<TXmlElemento> filhos = atual.Filhos(m.captured(1));
        // A step without an index takes the first child of that name, and an index past the last
        // child finds nothing.
        const int indice = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        if (indice >= filhos.size())
            return {};
        atual = filhos[indice];
    }
    return atual;
}

QStringList TDocumentoGrupos::Filhos(const QString& caminho) const
{
    QStringList nomes;
    for (const TXmlElemento& filho : Elemento(caminho).Filhos())
        nomes.append(filho.Nome());
    return nomes;
}

QString TDocumentoGrupos::Valor(const QString& caminho) const
{
    const TXmlElemento e = Elemento(caminho);
    // A present but empty element gives its empty text, while a missing one gives a null QString,
    // so tests can tell the two apart.
    return e.isNull() ? QString() : e.Texto();
}

QString Alerta(const QString& id, const QString& tag, const QString& mensagem)
{
    return id + u'|' + tag + u'|' + mensagem;
}

QString AlertaOcorrencias(const QString& id, const QString& tag, int limite)
{
    return Alerta(id, tag, QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo %1").arg(limite));
}
