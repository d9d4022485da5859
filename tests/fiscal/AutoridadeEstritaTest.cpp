// The simulated authority holds each request to the national rejection rules: one faulty request
// per row of its refusal table, answered with the row's code and text, and nothing of it in the
// ledger.

#include <functional>

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/money/TDateTime.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/RecusasAutoridade.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TestPki.h"

namespace {

using A = TAutoridadeSimulada;
using R = RecusasAutoridade::TRegra;
using Titular = TestPki::Titular;

const QString CNPJ = QString::fromLatin1(TestPki::CNPJ);

// What the authority answered: the code and reason of the document, event or message (the last
// in the reply), or of the SOAP fault (code 0).
struct TResposta
{
    int cStat = -1;
    QString xMotivo;
};

TResposta lerResposta(const QString& corpo, int http)
{
    TResposta r;
    if (http == 500) {
        static const QRegularExpression texto(QStringLiteral("<soap:Text[^>]*>([^<]*)</soap:Text>"));
        r.cStat = 0;
        r.xMotivo = texto.match(corpo).captured(1);
        return r;
    }
    static const QRegularExpression codigo(QStringLiteral("<cStat>(\\d+)</cStat><xMotivo>([^<]*)</xMotivo>"));
    for (auto it = codigo.globalMatch(corpo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r.cStat = m.captured(1).toInt();
        r.xMotivo = m.captured(2);
    }
    return r;
}

// The builder documents, signed by the test PKI's e-CNPJ and sent by hand to the SP
// homologation endpoints of the simulated authority, which knows the shop's CSC.
class AutoridadeEstrita : public ::testing::Test
{
public:
    AutoridadeEstrita()
    {
        TConfiguracoesNFe& conf = t.nfe().Configuracoes();
        conf.WebServices().setUF(QStringLiteral("SP"));
        conf.WebServices().setAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.Geral().setVersaoQRCode(TnfVersaoQrCode::veqr200);
        conf.Arquivos().setPathSchemas(PastaEsquemasNFe() + u'/');
        autoridade = std::make_unique<A>(t.sefaz());
        autoridade->registrarCsc(CNPJ, 1, QString::fromLatin1(FisNFeTeste::CSC));
    }

    // Now as the program writes it in the document (the engine's time zone).
    TDateTime agora() const
    {
        return AgoraNoFusoHorario(t.nfe().Configuracoes().WebServices().TimeZoneConf(), QStringLiteral("SP"));
    }
    // A builder document numbered n, dated now, changed by `ajuste`, signed: its text.
    QString documento(void (*preencher)(TNFe&), int n, const std::function<void(TNFe&)>& ajuste = {})
    {
        t.notas().Clear();
        NotaFiscal& nota = t.adicionar(preencher);
        TNFe& nfe = nota.NFe();
        ExigenciasDaAutoridade(nfe);
        nfe.Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        nfe.Ide.nNF = n;
        nfe.Ide.dEmi = agora();
        if (ajuste)
            ajuste(nfe);
        nota.Assinar();
        chave = nota.NumID();
        QString xml = nota.XMLAssinado();
        if (xml.startsWith(QStringLiteral("<?xml")))
            xml = xml.mid(xml.indexOf(QStringLiteral("?>")) + 2);
        return xml;
    }
    QString nfe(int n, const std::function<void(TNFe&)>& ajuste = {}) { return documento(PreencherNFeSimples, n, ajuste); }
    QString nfce(int n, const std::function<void(TNFe&)>& ajuste = {}) { return documento(PreencherNFCeSimples, n, ajuste); }
    // The document's text signed again, after a change to its signed part.
    QString reassinar(const QString& xml, TDFeSSL& ssl)
    {
        return ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    }
    // A signing and sending object with the holder's certificate.
    static std::unique_ptr<TDFeSSL> certificado(Titular titular)
    {
        auto ssl = std::make_unique<TDFeSSL>();
        ssl->setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl->setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        ssl->setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        ssl->setArquivoPFX(TestPki::instance().pfx(titular));
        ssl->setSenha(QString::fromLatin1(TestPki::SENHA));
        ssl->setArquivoCA(TestPki::instance().caPem());
        ssl->setTimeOut(30000);
        return ssl;
    }

    // POSTs a message to a service of the SP homologation endpoints; the answer read.
    TResposta postar(const QString& mensagem, const QString& servico, const QString& wsdl, const QString& acao,
                     TDFeSSL* ssl = nullptr, const QString& secao = QStringLiteral("NFe_SP_H"))
    {
        TDFeSSL& s = ssl ? *ssl : t.nfe().SSL();
        livroAntes = autoridade->registros().size();
        const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + wsdl;
        const QString envelope = QStringLiteral("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                                                "<soap12:Body><nfeDadosMsg xmlns=\"")
                                 + ns + QStringLiteral("\">") + mensagem
                                 + QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
        const QString corpo = s.Enviar(envelope, t.tabela().url(secao, servico + QStringLiteral("_4.00")),
                                       ns + u'/' + acao, {}, {}, false);
        return lerResposta(corpo, s.HTTPResultCode());
    }
    // A synchronous batch of one document.
    TResposta autorizar(const QString& nota, TDFeSSL* ssl = nullptr, const QString& secao = QStringLiteral("NFe_SP_H"))
    {
        const QString lote = QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                            "<idLote>1</idLote><indSinc>1</indSinc>")
                             + nota + QStringLiteral("</enviNFe>");
        return postar(lote, QStringLiteral("NfeAutorizacao"), QStringLiteral("NFeAutorizacao4"),
                      QStringLiteral("nfeAutorizacaoLote"), ssl, secao);
    }
    TResposta autorizarNFCe(const QString& nota) { return autorizar(nota, nullptr, QStringLiteral("NFCe_SP_H")); }
    TResposta consultar(const QString& chaveConsultada)
    {
        return postar(QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                     "<xServ>CONSULTAR</xServ><chNFe>%1</chNFe></consSitNFe>")
                          .arg(chaveConsultada),
                      QStringLiteral("NfeConsultaProtocolo"), QStringLiteral("NFeConsultaProtocolo4"),
                      QStringLiteral("nfeConsultaNF"));
    }
    // One event of the shop on the key: a correction letter, or a cancellation with nProt.
    QString evento(const QString& chaveEvento, int nSeq = 1, const QString& nProt = {}, const QString& autor = CNPJ)
    {
        const bool cancelamento = !nProt.isEmpty();
        const QString tipo = cancelamento ? QStringLiteral("110111") : QStringLiteral("110110");
        const QString detalhe =
            cancelamento
                ? QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>%1</nProt>"
                                 "<xJust>Cancelada a pedido do cliente</xJust>")
                      .arg(nProt)
                : QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>Correcao do endereco do "
                                 "destinatario</xCorrecao><xCondUso>A Carta de Correcao e disciplinada pelo paragrafo "
                                 "1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e pode ser utilizada para "
                                 "regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
                                 "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: "
                                 "base de calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da "
                                 "prestacao; II - a correcao de dados cadastrais que implique mudanca do remetente ou do "
                                 "destinatario; III - a data de emissao ou de saida.</xCondUso>");
        return QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
                              "<evento versao=\"1.00\"><infEvento Id=\"ID%1%2%3\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                              "<CNPJ>%4</CNPJ><chNFe>%2</chNFe><dhEvento>%5</dhEvento><tpEvento>%1</tpEvento>"
                              "<nSeqEvento>%6</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">%7"
                              "</detEvento></infEvento></evento></envEvento>")
            .arg(tipo, chaveEvento, QStringLiteral("%1").arg(nSeq, 2, 10, QChar(u'0')), autor,
                 DataHoraComFusoParaTextoXml(agora(), 35), QString::number(nSeq), detalhe);
    }
    TResposta enviarEvento(const QString& envEvento, bool assinar = true, const QString& secao = QStringLiteral("NFe_SP_H"))
    {
        const QString texto =
            assinar ? t.nfe().SSL().Assinar(envEvento, QStringLiteral("evento"), QStringLiteral("infEvento")) : envEvento;
        return postar(texto, QStringLiteral("RecepcaoEvento"), QStringLiteral("NFeRecepcaoEvento4"),
                      QStringLiteral("nfeRecepcaoEvento"), nullptr, secao);
    }
    TResposta inutilizar(int inicio, int fim)
    {
        const QString id = QStringLiteral("ID35%1%2%3%4%5%6")
                               .arg(agora().date().year() % 100, 2, 10, QChar(u'0'))
                               .arg(CNPJ)
                               .arg(55, 2, 10, QChar(u'0'))
                               .arg(1, 3, 10, QChar(u'0'))
                               .arg(inicio, 9, 10, QChar(u'0'))
                               .arg(fim, 9, 10, QChar(u'0'));
        const QString pedido =
            QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"%1\">"
                           "<tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>%2</ano><CNPJ>%3</CNPJ><mod>55</mod>"
                           "<serie>1</serie><nNFIni>%4</nNFIni><nNFFin>%5</nNFFin>"
                           "<xJust>Numeracao pulada por falha do sistema</xJust></infInut></inutNFe>")
                .arg(id)
                .arg(agora().date().year() % 100, 2, 10, QChar(u'0'))
                .arg(CNPJ)
                .arg(inicio)
                .arg(fim);
        return postar(t.nfe().SSL().Assinar(pedido, QStringLiteral("inutNFe"), QStringLiteral("infInut")),
                      QStringLiteral("NfeInutilizacao"), QStringLiteral("NFeInutilizacao4"),
                      QStringLiteral("nfeInutilizacaoNF"));
    }
    // An NF-e authorised: its key; and its protocol.
    QString autorizada(int n, QString* nProt = nullptr)
    {
        const TResposta r = autorizar(nfe(n));
        EXPECT_EQ(r.cStat, 100) << r.xMotivo.toStdString();
        if (nProt)
            *nProt = autoridade->documento(chave)->nProt;
        return chave;
    }

    FisNFeTeste t;
    std::unique_ptr<A> autoridade;
    QString chave; // of the last document signed
    qsizetype livroAntes = 0; // changes of the ledger before the last request
};

struct TCaso
{
    R regra;
    // Sets up what the request needs, then sends the faulty request: the authority's answer.
    std::function<TResposta(AutoridadeEstrita&)> enviar;
};

// The key with characters from `posicao` replaced by `trecho` and its check digit made right again.
QString outraChave(const QString& chave, int posicao, const QString& trecho)
{
    QString outra = chave.left(43);
    outra.replace(posicao, trecho.size(), trecho);
    int digito = 0;
    EXPECT_TRUE(CalcularDVChave(outra, digito));
    return outra + QString::number(digito);
}

// Replaces the first match of `de` in the text.
QString trocar(QString texto, const QString& de, const QString& para)
{
    const qsizetype i = texto.indexOf(de);
    return i < 0 ? texto : texto.replace(i, de.size(), para);
}

// The QR code of a signed NFC-e, changed by `mudar` (it lies outside the signed part).
QString mudarQr(const QString& nota, const std::function<QString(QString)>& mudar)
{
    static const QRegularExpression qr(QStringLiteral("<qrCode>(.*)</qrCode>"));
    const QRegularExpressionMatch m = qr.match(nota);
    QString x = nota;
    return x.replace(m.capturedStart(1), m.capturedLength(1), mudar(m.captured(1)));
}

// Item 1 of the document given a CST 000 IBS/CBS group on its value (IBS 0,1 %, CBS 0,9 % reduced
// by 60 %) and the reform totals that add it up.
void ComIBSCBS(TNFe& n)
{
    TDetCollectionItem& det = n.Det[0];
    TIBSCBS& t = det.Imposto.IBSCBS;
    t.CST = TCSTIBSCBS::cst000;
    t.cClassTrib = QStringLiteral("000001");
    TgIBSCBS& g = t.gIBSCBS;
    const Currency base = det.Prod.vProd - det.Prod.vDesc;
    g.vBC = base.toDouble();
    g.gIBSUF.pIBSUF = 0.1;
    g.gIBSUF.vIBSUF = Currency::multiplicarDividirABNT(base, Currency::fromScaled(1, 1), Currency(100), 2).toDouble();
    g.vIBS = g.gIBSUF.vIBSUF;
    g.gCBS.pCBS = 0.9;
    g.gCBS.gRed.pRedAliq = 60;
    g.gCBS.gRed.pAliqEfet = 0.36;
    g.gCBS.vCBS = Currency::multiplicarDividirABNT(base, Currency::fromScaled(36, 2), Currency(100), 2).toDouble();
    TIBSCBSTot& tot = n.Total.IBSCBSTot;
    tot.vBCIBSCBS = g.vBC;
    tot.gIBS.gIBSUFTot.vIBSUF = g.gIBSUF.vIBSUF;
    tot.gIBS.vIBS = g.vIBS;
    tot.gCBS.vCBS = g.gCBS.vCBS;
    n.Total.vNFTot = n.Total.ICMSTot.vNF.toDouble();
}

const QList<TCaso>& Casos()
{
    using T = AutoridadeEstrita;
    static const QList<TCaso> casos = {
        {R::AcaoSoap,
         [](T& f) {
             return f.postar(QStringLiteral("<enviNFe/>"), QStringLiteral("NfeAutorizacao"), QStringLiteral("NFeAutorizacao4"),
                             QStringLiteral("nfeConsultaNF"));
         }},
        {R::EsquemaLote, [](T& f) {
             // A situation query sent to the authorisation service.
             return f.postar(QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                            "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>%1</chNFe></consSitNFe>")
                                 .arg(f.autorizada(1)),
                             QStringLiteral("NfeAutorizacao"), QStringLiteral("NFeAutorizacao4"),
                             QStringLiteral("nfeAutorizacaoLote"));
         }},
        {R::Esquema, [](T& f) { return f.enviarEvento(f.evento(f.autorizada(1)), false); }}, // an unsigned event
        {R::TransmissorExpirado, [](T& f) {
             auto expirado = T::certificado(Titular::Expirado);
             return f.autorizar(f.nfe(1), expirado.get());
         }},
        {R::AssinaturaExpirada, [](T& f) {
             auto expirado = T::certificado(Titular::Expirado);
             return f.autorizar(f.reassinar(f.nfe(1), *expirado));
         }},
        {R::Assinatura, [](T& f) { return f.autorizar(trocar(f.nfe(1), QStringLiteral("<vNF>"), QStringLiteral("<vNF>9"))); }},
        {R::CnpjAssinante, [](T& f) {
             auto fornecedor = T::certificado(Titular::Fornecedor);
             return f.autorizar(f.reassinar(f.nfe(1), *fornecedor));
         }},
        {R::CnpjTransmissor, [](T& f) { // a foreign client certificate
             auto fornecedor = T::certificado(Titular::Fornecedor);
             return f.autorizar(f.nfe(1), fornecedor.get());
         }},
        {R::Ambiente, [](T& f) { // tpAmb 1 sent to homologation
             return f.autorizar(f.nfe(1, [](TNFe& n) { n.Ide.tpAmb = TFisTipoAmbiente::taProducao; }));
         }},
        {R::NomeHomologacao, [](T& f) {
             return f.autorizar(f.reassinar(trocar(f.nfe(1), QStringLiteral("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO"),
                                                   QStringLiteral("<xNome>CLIENTE DE TESTE - NF-E EMITIDA")),
                                            f.t.nfe().SSL()));
         }},
        {R::ChaveDigito, [](T& f) { // a wrong check digit
             const QString nota = f.nfe(1);
             const QString outra = f.chave.left(43) + QString::number((f.chave.right(1).toInt() + 1) % 10);
             return f.autorizar(f.reassinar(trocar(nota, f.chave, outra), f.t.nfe().SSL()));
         }},
        {R::ChaveComposicao, [](T& f) { // a key from another CNPJ, its check digit right
             const QString nota = f.nfe(1);
             const QString outra = outraChave(f.chave, 6, QString::fromLatin1(TestPki::CNPJ_FORNECEDOR));
             return f.autorizar(f.reassinar(trocar(nota, f.chave, outra), f.t.nfe().SSL()));
         }},
        {R::EmissaoFutura, [](T& f) { return f.autorizar(f.nfe(1, [&f](TNFe& n) { n.Ide.dEmi = f.agora().addDays(10.0 / (24 * 60)); })); }},
        {R::EmissaoAntiga, [](T& f) {
             return f.autorizar(f.nfe(1, [&f](TNFe& n) { n.Ide.dEmi = f.agora().addDays(-31); }));
         }},
        {R::NFCeAtrasada, [](T& f) { // an NFC-e 6 minutes old
             const QString nota = f.nfce(1);
             f.t.relogio().advanceSecs(6 * 60);
             return f.autorizarNFCe(nota);
         }},
        {R::QrCodeAusente, [](T& f) {
             static const QRegularExpression supl(QStringLiteral("<infNFeSupl>.*</infNFeSupl>"));
             return f.autorizarNFCe(f.nfce(1).remove(supl));
         }},
        {R::QrCodeChave, [](T& f) {
             return f.autorizarNFCe(mudarQr(f.nfce(1), [&f](QString qr) {
                 return qr.replace(f.chave, outraChave(f.chave, 25, QStringLiteral("000000099")));
             }));
         }},
        {R::QrCodeAmbiente, [](T& f) {
             return f.autorizarNFCe(mudarQr(f.nfce(1), [&f](QString qr) { return qr.replace(f.chave + QStringLiteral("|2|2|"), f.chave + QStringLiteral("|2|1|")); }));
         }},
        {R::QrCodeCsc, [](T& f) {
             return f.autorizarNFCe(mudarQr(f.nfce(1), [&f](QString qr) { return qr.replace(QStringLiteral("|2|2|1|"), QStringLiteral("|2|2|7|")); }));
         }},
        {R::QrCodeHash, [](T& f) { // a wrong QR hash
             return f.autorizarNFCe(mudarQr(f.nfce(1), [](QString qr) {
                 const QChar c = qr.at(qr.size() - 1);
                 qr[qr.size() - 1] = c == u'0' ? u'1' : u'0';
                 return qr;
             }));
         }},
        {R::ValorProduto, [](T& f) { // vProd two cents above qCom × vUnCom, the totals following
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 n.Det[0].Prod.vProd += Currency::fromScaled(2, 2);
                 n.Total.ICMSTot.vProd += Currency::fromScaled(2, 2);
                 n.Total.ICMSTot.vNF += Currency::fromScaled(2, 2);
             }));
         }},
        {R::ValorIBSCBS, [](T& f) { // the CBS five cents above base × effective rate, its total following
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 ComIBSCBS(n);
                 TgIBSCBS& g = n.Det[0].Imposto.IBSCBS.gIBSCBS;
                 g.gCBS.vCBS = (Currency::fromDouble(g.gCBS.vCBS) + Currency::fromScaled(5, 2)).toDouble();
                 n.Total.IBSCBSTot.gCBS.vCBS = g.gCBS.vCBS;
             }));
         }},
        {R::TotalBC, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vBC += Currency(1); })); }},
        {R::TotalICMS, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vICMS += Currency(1); })); }},
        {R::TotalBCST, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vBCST += Currency(1); })); }},
        {R::TotalST, [](T& f) { // an ST total that no item declares, in vNF too
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 n.Total.ICMSTot.vST += Currency(1);
                 n.Total.ICMSTot.vNF += Currency(1);
             }));
         }},
        {R::TotalProdutos, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vProd += Currency(1); })); }},
        {R::TotalDesconto, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vDesc += Currency(1); })); }},
        {R::TotalIPI, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vIPI += Currency(1); })); }},
        {R::TotalPIS, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vPIS += Currency(1); })); }},
        {R::TotalCOFINS, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vCOFINS += Currency(1); })); }},
        {R::TotalOutros, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Total.ICMSTot.vOutro += Currency(1); })); }},
        {R::TotalNF, [](T& f) { // the total a cent below its parts (the NF-e imports: its total is not checked)
             return f.autorizarNFCe(f.nfce(1, [](TNFe& n) { n.Total.ICMSTot.vNF -= Currency::fromScaled(1, 2); }));
         }},
        {R::TotalIBSCBS, [](T& f) { // an immune item's base added to the groups' total
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 ComIBSCBS(n);
                 n.Total.IBSCBSTot.vBCIBSCBS += 50.0;
             }));
         }},
        {R::ComplementarSemReferencia, [](T& f) {
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 n.Ide.finNFe = TnfFinalidadeNFe::fnComplementar;
                 n.Ide.NFref.Clear();
             }));
         }},
        {R::DevolucaoSemReferencia, [](T& f) {
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
                 n.Ide.NFref.Clear();
             }));
         }},
        {R::CFOPEntradaNaSaida, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Det[0].Prod.CFOP = QStringLiteral("2102"); })); }},
        {R::CFOPSaidaNaEntrada, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.Ide.tpNF = TTipoNFe::tnEntrada; })); }},
        {R::CFOPEstadualOutraUF, [](T& f) { // a sale within the state to a recipient in SP, from PR
             return f.autorizar(f.nfe(1, [](TNFe& n) { n.Det[0].Prod.CFOP = QStringLiteral("5102"); }));
         }},
        {R::CFOPInterestadualMesmaUF, [](T& f) { // an interstate CFOP to a recipient in the emitter's state
             return f.autorizar(f.nfe(1, [](TNFe& n) { n.Dest.EnderDest.UF = n.Emit.EnderEmit.UF; }));
         }},
        {R::CFOPDevolucao, [](T& f) { // a return whose items keep the sale's CFOP
             return f.autorizar(f.nfe(1, [](TNFe& n) { n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao; }));
         }},
        {R::CFOPDevolucaoSemDevolucao, [](T& f) { // a sale whose item carries the return of a sale
             return f.autorizar(f.nfe(1, [](TNFe& n) { n.Det[0].Prod.CFOP = QStringLiteral("6202"); }));
         }},
        {R::CESTAusente, [](T& f) { // the counter's CSOSN 500 item without its CEST
             return f.autorizarNFCe(f.nfce(1, [](TNFe& n) { n.Det[2].Prod.CEST.clear(); }));
         }},
        {R::PartilhaUFDestino, [](T& f) { // an interstate sale to a consumer who pays no ICMS, without the share
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 n.Dest.indIEDest = TindIEDest::inNaoContribuinte;
                 n.Dest.IE.clear();
             }));
         }},
        {R::IEDestinatario, [](T& f) {
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 n.Dest.indIEDest = TindIEDest::inContribuinte;
                 n.Dest.IE.clear();
             }));
         }},
        {R::VencimentoAntesDaEmissao, [](T& f) { // the first instalment the day before the emission
             return f.autorizar(f.nfe(1, [&f](TNFe& n) { n.Cobr.Dup[0].dVenc = TDateTime::fromDate(f.agora().toDateTime().date().addDays(-1)); }));
         }},
        {R::PagamentoSemPagamento, [](T& f) { // an adjustment paid in cash
             return f.autorizar(f.nfe(1, [](TNFe& n) { n.Ide.finNFe = TnfFinalidadeNFe::fnAjuste; }));
         }},
        {R::PagamentoMenor, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.pag[0].vPag -= Currency(1); })); }},
        {R::PagamentoMaior, [](T& f) { return f.autorizar(f.nfe(1, [](TNFe& n) { n.pag[0].vPag += Currency(1); })); }},
        {R::Troco, [](T& f) { // change declared beyond what was paid over the total
             return f.autorizar(f.nfe(1, [](TNFe& n) {
                 n.pag[0].vPag += Currency(1);
                 n.pag.vTroco = Currency(2);
             }));
         }},
        {R::Inutilizada, [](T& f) {
             EXPECT_EQ(f.inutilizar(30, 30).cStat, 102);
             return f.autorizar(f.nfe(30));
         }},
        {R::Duplicidade, [](T& f) {
             const QString nota = f.nfe(1);
             EXPECT_EQ(f.autorizar(nota).cStat, 100);
             return f.autorizar(nota);
         }},
        {R::Denegada, [](T& f) {
             f.autoridade->roteirizarNumero(2, 302);
             const QString nota = f.nfe(2);
             EXPECT_EQ(f.autorizar(nota).cStat, 302);
             return f.autorizar(nota);
         }},
        {R::DuplicidadeNumero, [](T& f) {
             (void)f.autorizada(3);
             return f.autorizar(f.nfe(3, [](TNFe& n) { n.Ide.cNF = 11223344; }));
         }},
        {R::Desconhecida, [](T& f) {
             (void)f.nfe(4);
             return f.consultar(f.chave);
         }},
        {R::ChaveDigitoPedido, [](T& f) {
             const QString c = f.autorizada(1);
             return f.consultar(c.left(43) + QString::number((c.right(1).toInt() + 1) % 10));
         }},
        {R::EventoChaveInexistente, [](T& f) { // an event on an unknown key
             (void)f.nfe(5);
             return f.enviarEvento(f.evento(f.chave));
         }},
        {R::EventoAutor, [](T& f) {
             return f.enviarEvento(f.evento(f.autorizada(1), 1, {}, QString::fromLatin1(TestPki::CNPJ_FILIAL)));
         }},
        {R::EventoSemAutorizada, [](T& f) {
             f.autoridade->roteirizarNumero(2, 302);
             EXPECT_EQ(f.autorizar(f.nfe(2)).cStat, 302);
             return f.enviarEvento(f.evento(f.chave));
         }},
        {R::EventoDuplicado, [](T& f) {
             const QString c = f.autorizada(1);
             EXPECT_EQ(f.enviarEvento(f.evento(c)).cStat, 135);
             return f.enviarEvento(f.evento(c));
         }},
        {R::CancelamentoProtocolo, [](T& f) {
             QString nProt;
             const QString c = f.autorizada(1, &nProt);
             return f.enviarEvento(f.evento(c, 1, nProt.left(14) + QString::number((nProt.right(1).toInt() + 1) % 10)));
         }},
        {R::CancelamentoPrazo, [](T& f) { // an NFC-e cancelled after its 24 hours
             EXPECT_EQ(f.autorizarNFCe(f.nfce(6)).cStat, 100);
             const QString c = f.chave;
             const QString nProt = f.autoridade->documento(c)->nProt;
             f.t.relogio().advanceSecs(25 * 3600);
             return f.enviarEvento(f.evento(c, 1, nProt), true, QStringLiteral("NFCe_SP_H"));
         }},
        {R::FaixaUsada, [](T& f) { // a voiding over an issued number
             (void)f.autorizada(7);
             return f.inutilizar(6, 8);
         }},
        {R::FaixaInutilizada, [](T& f) {
             EXPECT_EQ(f.inutilizar(10, 12).cStat, 102);
             return f.inutilizar(10, 12);
         }},
        {R::NumeroDeFaixaInutilizada, [](T& f) {
             EXPECT_EQ(f.inutilizar(10, 12).cStat, 102);
             return f.inutilizar(12, 14);
         }},
    };
    return casos;
}

class Recusa : public AutoridadeEstrita, public ::testing::WithParamInterface<TCaso>
{
};

TEST_P(Recusa, UmPedidoErrado)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const RecusasAutoridade::TRecusa& linha = RecusasAutoridade::Recusa(GetParam().regra);
    const TResposta r = GetParam().enviar(*this);
    EXPECT_EQ(r.cStat, linha.cStat) << r.xMotivo.toStdString();
    EXPECT_TRUE(r.xMotivo.startsWith(linha.xMotivo)) << r.xMotivo.toStdString() << "\n" << linha.xMotivo.toStdString();
    // The faulty request was the last: nothing of it entered the ledger.
    EXPECT_EQ(autoridade->registros().size(), livroAntes);
}

// Every refusal of the authority's table is shown by a case above, named as its row says.
TEST_F(AutoridadeEstrita, CadaRecusaTemSeuCaso)
{
    for (const RecusasAutoridade::TRecusa& linha : RecusasAutoridade::Tabela()) {
        int casos = 0;
        for (const TCaso& c : Casos())
            casos += c.regra == linha.regra ? 1 : 0;
        EXPECT_EQ(casos, 1) << linha.teste.toStdString();
    }
}

// An off-line NFC-e with a version 3 QR code carries no hash but the emitter's signature of its
// fields: accepted as signed, refused (464) when the signature is not the certificate's.
TEST_F(AutoridadeEstrita, QrCodeVersao3ForaDeLinhaConfereAAssinatura)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    t.nfe().Configuracoes().Geral().setVersaoQRCode(TnfVersaoQrCode::veqr300);
    const auto foraDeLinha = [this](TNFe& n) {
        n.Ide.tpEmis = TFisTipoEmissao::teOffLine;
        n.Ide.dhCont = agora();
        n.Ide.xJust = QStringLiteral("Sem comunicacao com a SEFAZ");
    };
    const QString outra = nfce(8, foraDeLinha);
    const QString nota = nfce(9, foraDeLinha);
    ASSERT_TRUE(nota.contains(chave + QStringLiteral("|3|2|")));
    // The signature of document 8's fields in document 9's QR code: right in form, wrong in value.
    static const QRegularExpression assinatura(QStringLiteral("\\|([A-Za-z0-9+/]+=*)</qrCode>"));
    const QString alheia = assinatura.match(outra).captured(1);
    const QString propria = assinatura.match(nota).captured(1);
    ASSERT_FALSE(alheia.isEmpty());
    ASSERT_NE(alheia, propria);
    const TResposta recusada = autorizarNFCe(trocar(nota, propria, alheia));
    EXPECT_EQ(recusada.cStat, 464) << recusada.xMotivo.toStdString();
    EXPECT_EQ(autoridade->registros().size(), livroAntes);
    const TResposta aceita = autorizarNFCe(nota);
    EXPECT_EQ(aceita.cStat, 150) << aceita.xMotivo.toStdString();
}

std::string NomeDoCaso(const ::testing::TestParamInfo<TCaso>& info)
{
    const QString teste = RecusasAutoridade::Recusa(info.param.regra).teste;
    return teste.mid(teste.lastIndexOf(u'/') + 1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(AutoridadeEstrita, Recusa, ::testing::ValuesIn(Casos()), NomeDoCaso);

} // namespace
