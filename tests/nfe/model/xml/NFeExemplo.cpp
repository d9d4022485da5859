/*
 * Fills a TNFe with a fixed sample NF-e of layout 4.00, or the NFC-e derived from it, and offers
 * small queries over the written XML text. FilhosDe and Valor parse the text again on each call
 * and find elements by local name in the NFe namespace, while Tem only searches the raw text.
 * FusoInstalado swaps the installed time-zone setting for as long as it lives.
 */
#include "tests/nfe/model/xml/NFeExemplo.h"

#include "nfe/model/xml/TXmlDocumento.h"

namespace NFeExemplo {

TDateTime Quando(int ano, int mes, int dia, int hora, int minuto, int segundo)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

void Preencher(TNFe& nfe)
{
    nfe.infNFe.Versao = 4;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dEmi = Quando(2024, 3, 15, 10, 30);
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TnfDestinoOperacao::doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = TFisTipoImpressao::tiRetrato;
    ide.tpEmis = TFisTipoEmissao::teNormal;
    ide.tpAmb = TFisTipoAmbiente::taProducao;
    ide.finNFe = TnfFinalidadeNFe::fnNormal;
    ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TnfPresencaComprador::pcPresencial;
    ide.procEmi = TFisProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Zavo 6.0");

    TEmit& emit = nfe.Emit;
    emit.CNPJCPF = CNPJEmitente;
    emit.xNome = QStringLiteral("LOJA EXEMPLO LTDA");
    emit.xFant = QStringLiteral("Loja Exemplo");
    emit.EnderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    emit.EnderEmit.nro = QStringLiteral("100");
    emit.EnderEmit.xBairro = QStringLiteral("CENTRO");
    emit.EnderEmit.cMun = 3550308;
    emit.EnderEmit.xMun = QStringLiteral("SÃO PAULO");
    emit.EnderEmit.UF = QStringLiteral("SP");
    emit.EnderEmit.CEP = 1001000;
    emit.EnderEmit.fone = QStringLiteral("(11) 3333-4444");
    emit.IE = QStringLiteral("110042490114");
    emit.CRT = TnfCRT::crtSimplesNacional;

    TDest& dest = nfe.Dest;
    dest.CNPJCPF = CPFDestinatario;
    dest.xNome = QStringLiteral("JOSÉ DA SILVA");
    dest.EnderDest.xLgr = QStringLiteral("AV. PAULISTA");
    dest.EnderDest.nro = QStringLiteral("1000");
    dest.EnderDest.xCpl = QStringLiteral("APTO 12");
    dest.EnderDest.xBairro = QStringLiteral("BELA VISTA");
    dest.EnderDest.cMun = 3550308;
    dest.EnderDest.xMun = QStringLiteral("SAO PAULO");
    dest.EnderDest.UF = QStringLiteral("SP");
    dest.EnderDest.CEP = 1310100;
    dest.indIEDest = TindIEDest::inNaoContribuinte;
    dest.Email = QStringLiteral("jose@example.com");
}

void PreencherNFCe(TNFe& nfe)
{
    // Starts from the full NF-e and changes only the model, the print type and the recipient.
    Preencher(nfe);
    nfe.Ide.modelo = 65;
    nfe.Ide.tpImp = TFisTipoImpressao::tiNFCe;
    // Assigning a default TDest drops the recipient's name, document and address; only the country
    // code is set again afterwards.
    nfe.Dest = TDest();
    nfe.Dest.EnderDest.cPais = 1058;
}

QStringList FilhosDe(const QString& xml, const QString& elemento)
{
    QStringList nomes;
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(xml.toUtf8());
    // Text that does not parse gives an empty list rather than an error.
    if (!doc)
        return nomes;
    const TXmlElemento alvo = doc->Raiz().Procurar(elemento, QString::fromUtf16(NAMESPACE_NFE));
    for (const TXmlElemento& filho : alvo.Filhos())
        nomes.append(filho.Nome());
    return nomes;
}

QString Valor(const QString& xml, const QString& elemento, const QString& pai)
{
    const std::optional<TXmlDocumento> doc = TXmlDocumento::Ler(xml.toUtf8());
    if (!doc)
        return {};
    const QString ns = QString::fromUtf16(NAMESPACE_NFE);
    // With `pai`, the search starts at its first match, so Valor(xml, "xNome", "dest") takes the
    // recipient's name instead of the first xNome in the document.
    const TXmlElemento base = pai.isEmpty() ? doc->Raiz() : doc->Raiz().Procurar(pai, ns);
    const TXmlElemento achado = base.Procurar(elemento, ns);
    // A missing element gives a null QString, which tests can tell apart from an empty text.
    return achado ? achado.Texto() : QString();
}

bool Tem(const QString& xml, const QString& elemento)
{
    // A plain text match: "<vProd>" and "<vProd " followed by attributes count, but an empty
    // element written as "<vProd/>" and a prefixed "<nfe:vProd>" do not.
    return xml.contains(u'<' + elemento + u'>') || xml.contains(u'<' + elemento + u' ');
}

} // namespace NFeExemplo

// The current setting is saved before the new one is installed, so the destructor can put it back.
FusoInstalado::FusoInstalado(TFisModoDeteccaoFuso modo, const QString& texto) : FAnterior(TimeZoneConfInstalada())
{
    InstalarTimeZoneConf({modo, texto});
}

FusoInstalado::~FusoInstalado()
{
    // Runs on scope exit, also when a failed ASSERT returns early from the test.
    InstalarTimeZoneConf(FAnterior);
}
