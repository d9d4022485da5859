// The simulated authority's checks of a request and of each document or event in it, in the
// order of the national manual; each returns the first rule broken (see RecusasAutoridade).

#include "tests/support/TAutoridadeSimulada.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/crypto/TAssinaturaXml.h"
#include "platform/crypto/TValidadorXsd.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/LeitorXmlAutoridade.h"

namespace {

using R = RecusasAutoridade::TRegra;

const QString WSDL = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");
const QString NOME_HOMOLOGACAO = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// A service of the authority: the root element of its message, its schema and the SOAP actions
// it answers (the national WSDL names and the older ones some states keep, each
// "<WSDL name>/<operation>").
struct TServico
{
    const char* servico;
    const char* raiz;
    const char* esquema; // empty: the event batch's, chosen by the type of its events
    QStringList acoes;
};

const QList<TServico>& Servicos()
{
    static const QList<TServico> servicos = {
        {"NfeStatusServico", "consStatServ", "consStatServ_v4.00.xsd",
         {QStringLiteral("NFeStatusServico4/nfeStatusServicoNF"), QStringLiteral("NfeStatusServico4/nfeStatusServicoNF")}},
        {"NfeAutorizacao", "enviNFe", "enviNFe_v4.00.xsd",
         {QStringLiteral("NFeAutorizacao4/nfeAutorizacaoLote"), QStringLiteral("NfeAutorizacao4/nfeAutorizacaoLote"),
          QStringLiteral("NFeAutorizacao4/nfeAutorizacaoLoteZip"), QStringLiteral("NfeAutorizacao4/nfeAutorizacaoLoteZip")}},
        {"NfeRetAutorizacao", "consReciNFe", "consReciNFe_v4.00.xsd",
         {QStringLiteral("NFeRetAutorizacao4/nfeRetAutorizacaoLote"),
          QStringLiteral("NfeRetAutorizacao4/nfeRetAutorizacaoLote")}},
        {"NfeConsultaProtocolo", "consSitNFe", "consSitNFe_v4.00.xsd",
         {QStringLiteral("NFeConsultaProtocolo4/nfeConsultaNF"), QStringLiteral("NfeConsulta4/nfeConsultaNF"),
          QStringLiteral("NFeConsulta4/nfeConsultaNF")}},
        {"RecepcaoEvento", "envEvento", "",
         {QStringLiteral("NFeRecepcaoEvento4/nfeRecepcaoEvento"), QStringLiteral("RecepcaoEvento4/nfeRecepcaoEventoNF"),
          QStringLiteral("NFeRecepcaoEvento4/nfeRecepcaoEventoNF")}},
        {"NfeInutilizacao", "inutNFe", "inutNFe_v4.00.xsd",
         {QStringLiteral("NFeInutilizacao4/nfeInutilizacaoNF"), QStringLiteral("NfeInutilizacao4/nfeInutilizacaoNF")}},
    };
    return servicos;
}

// The CNPJ root (its first 8 digits); a CPF whole.
QString raizDocumento(const QString& documento)
{
    return documento.size() == 14 ? documento.left(8) : documento;
}

QString sha1(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The version 3 off-line signature: RSA with SHA-1 of the parameters, by the certificate's key.
bool assinaturaQrValida(const QByteArray& certificadoDer, const QString& parametros, const QString& base64)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certificadoDer.constData());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(certificadoDer.size()));
    if (!cert)
        return false;
    const QByteArray dados = parametros.toUtf8();
    const QByteArray assinatura = QByteArray::fromBase64(base64.toLatin1());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool valida = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, X509_get0_pubkey(cert)) == 1
                        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(assinatura.constData()),
                                            static_cast<size_t>(assinatura.size()),
                                            reinterpret_cast<const unsigned char*>(dados.constData()),
                                            static_cast<size_t>(dados.size()))
                               == 1;
    EVP_MD_CTX_free(ctx);
    X509_free(cert);
    return valida;
}

// Defined below with the sums' helpers.
std::optional<RecusasAutoridade::TRegra> conferirOperacao(const LeitorXmlAutoridade& nota);

} // namespace

bool TAutoridadeSimulada::digitoChaveValido(const QString& chave)
{
    if (chave.size() != 44)
        return false;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = 42; i >= 0; --i) {
        if (!chave.at(i).isDigit())
            return false;
        soma += chave.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return chave.at(43).digitValue() == (resto < 2 ? 0 : 11 - resto);
}

std::optional<TAutoridadeSimulada::TRegra> TAutoridadeSimulada::conferirPedido(const ScriptedSefaz::Pedido& pedido,
                                                                              bool mensagem) const
{
    const TServico* servico = nullptr;
    for (const TServico& s : Servicos())
        if (pedido.servico == QLatin1String(s.servico))
            servico = &s;
    if (!servico)
        return TRegra::AcaoSoap;

    // The action (optional in SOAP 1.2) and the body element's namespace name one operation of
    // the path's service.
    const QString acao = QString::fromLatin1(pedido.acao);
    const QString ns = LeitorXmlAutoridade(pedido.envelope)
                           .texto("namespace-uri((//*[local-name()='nfeDadosMsg' or local-name()='nfeDadosMsgZip'])[1])");
    bool acaoConfere = acao.isEmpty();
    bool nsConfere = false;
    for (const QString& a : servico->acoes) {
        const QString nsDaAcao = WSDL + a.left(a.indexOf(u'/'));
        if (acao == WSDL + a)
            acaoConfere = true;
        if (ns == nsDaAcao && (acao.isEmpty() || acao.startsWith(nsDaAcao + u'/')))
            nsConfere = true;
    }
    if (!acaoConfere || (!ns.isEmpty() && !nsConfere))
        return TRegra::AcaoSoap;
    if (!mensagem)
        return std::nullopt;

    const TRegra esquema = pedido.servico == u"NfeAutorizacao" ? TRegra::EsquemaLote : TRegra::Esquema;
    const LeitorXmlAutoridade leitor(pedido.mensagem);
    if (leitor.raiz() != QLatin1String(servico->raiz) || leitor.namespaceRaiz() != u"http://www.portalfiscal.inf.br/nfe")
        return esquema;
    {
        std::lock_guard<std::mutex> g(FTrava);
        if (!FConferirEsquema)
            return std::nullopt;
    }
    QString arquivo = QString::fromLatin1(servico->esquema);
    if (arquivo.isEmpty()) {
        // An event batch: the schema of its events' type (the generic one for other types or a mix).
        const QString tipo = leitor.texto("/n:envEvento/n:evento[1]/n:infEvento/n:tpEvento");
        const bool mesmoTipo = !leitor.existe(
            QStringLiteral("/n:envEvento/n:evento/n:infEvento/n:tpEvento[. != '%1']").arg(tipo).toLatin1().constData());
        arquivo = mesmoTipo && tipo == u"110111" ? QStringLiteral("envEventoCancNFe_v1.00.xsd")
                  : mesmoTipo && tipo == u"110110" ? QStringLiteral("envCCe_v1.00.xsd")
                                                   : QStringLiteral("envEvento_v1.00.xsd");
    }
    QString erro;
    if (!TValidadorXsd::validar(pedido.mensagem, PastaEsquemasNFe() + u'/' + arquivo, erro))
        return esquema;
    return std::nullopt;
}

TAutoridadeSimulada::TAssinatura TAutoridadeSimulada::assinatura(const QString& xml, const QString& elemento)
{
    TAssinatura a;
    TAssinaturaXml::Verificacao v;
    {
        std::lock_guard<std::mutex> g(FTravaAssinatura);
        v = TAssinaturaXml::verificar(xml.toUtf8(), elemento);
    }
    a.valida = v.valida;
    a.documento = v.assinante.documento;
    a.certificadoDer = v.certificadoDer;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v.certificadoDer.constData());
    if (X509* cert = d2i_X509(nullptr, &p, static_cast<long>(v.certificadoDer.size()))) {
        // Certificates are made at the real time of the run, whatever the program's clock says.
        a.expirada = X509_cmp_current_time(X509_get0_notAfter(cert)) < 0;
        X509_free(cert);
    }
    return a;
}

std::optional<TAutoridadeSimulada::TRegra> TAutoridadeSimulada::conferirAutoria(const TAssinatura& assinatura,
                                                                               const QString& documento,
                                                                               const TContexto& contexto)
{
    if (assinatura.expirada)
        return TRegra::AssinaturaExpirada;
    if (!assinatura.valida)
        return TRegra::Assinatura;
    if (raizDocumento(assinatura.documento) != raizDocumento(documento))
        return TRegra::CnpjAssinante;
    if (raizDocumento(contexto.transmissor) != raizDocumento(documento))
        return TRegra::CnpjTransmissor;
    return std::nullopt;
}

std::optional<TAutoridadeSimulada::TRegra> TAutoridadeSimulada::conferirNota(const QString& nfe, const TContexto& contexto)
{
    const LeitorXmlAutoridade nota(nfe.toUtf8());
    const auto ide = [&nota](const char* campo) {
        return nota.texto((QStringLiteral("/n:NFe/n:infNFe/n:ide/n:") + QLatin1String(campo)).toLatin1().constData());
    };
    const QString emitente = nota.texto("/n:NFe/n:infNFe/n:emit/n:CNPJ") + nota.texto("/n:NFe/n:infNFe/n:emit/n:CPF");
    const TAssinatura a = assinatura(nfe, QStringLiteral("infNFe"));
    if (const std::optional<TRegra> recusa = conferirAutoria(a, emitente, contexto))
        return recusa;

    const int modelo = ide("mod").toInt();
    const int tpAmb = ide("tpAmb").toInt();
    if (tpAmb != contexto.tpAmb)
        return TRegra::Ambiente;
    if (modelo == 55 && tpAmb == 2 && nota.existe("/n:NFe/n:infNFe/n:dest")
        && nota.texto("/n:NFe/n:infNFe/n:dest/n:xNome") != NOME_HOMOLOGACAO)
        return TRegra::NomeHomologacao;

    // The access key: its check digit, then each field against the document.
    const QString chave = nota.texto("/n:NFe/n:infNFe/@Id").mid(3);
    if (!digitoChaveValido(chave))
        return TRegra::ChaveDigito;
    const QString dhEmi = ide("dhEmi");
    const QString composta = ide("cUF") + dhEmi.mid(2, 2) + dhEmi.mid(5, 2) + emitente.rightJustified(14, u'0')
                             + ide("mod").rightJustified(2, u'0') + ide("serie").rightJustified(3, u'0')
                             + ide("nNF").rightJustified(9, u'0') + ide("tpEmis") + ide("cNF").rightJustified(8, u'0')
                             + ide("cDV");
    if (composta != chave)
        return TRegra::ChaveComposicao;

    // The emission time against reception, both instants (the document carries its offset).
    const QDateTime emissao = QDateTime::fromString(dhEmi, Qt::ISODate);
    const qint64 atraso = emissao.secsTo(contexto.recebidoEm);
    if (atraso < -300)
        return TRegra::EmissaoFutura;
    if (atraso > 30LL * 24 * 3600)
        return TRegra::EmissaoAntiga;
    // On-line means normal emission (or the virtual contingency services); off-line is exempt.
    const int tpEmis = ide("tpEmis").toInt();
    if (modelo == 65 && (tpEmis == 1 || tpEmis == 3 || tpEmis == 6 || tpEmis == 7) && atraso > 300)
        return TRegra::NFCeAtrasada;

    if (modelo == 65) {
        if (const std::optional<TRegra> recusa = conferirQrCode(nota, chave, a))
            return recusa;
    }
    if (const std::optional<TRegra> recusa = conferirSomas(nota))
        return recusa;
    return conferirOperacao(nota);
}

namespace {

// A decimal of the document read exactly, in units of 10^-10 (vUnCom has up to ten decimals);
// an absent or malformed field counts 0.
using Exato = __int128;
constexpr Exato Escala = 10000000000LL;

Exato exato(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    const bool negativo = t.startsWith(u'-');
    const QString corpo = negativo ? t.mid(1) : t;
    const qsizetype ponto = corpo.indexOf(u'.');
    const QString inteira = ponto < 0 ? corpo : corpo.left(ponto);
    QString fracao = ponto < 0 ? QString() : corpo.mid(ponto + 1);
    if (fracao.size() > 10)
        return 0;
    fracao = fracao.leftJustified(10, u'0');
    bool ok1 = false;
    bool ok2 = false;
    const qlonglong i = inteira.toLongLong(&ok1);
    const qlonglong f = fracao.toLongLong(&ok2);
    if (!ok1 || !ok2)
        return 0;
    const Exato v = static_cast<Exato>(i) * Escala + f;
    return negativo ? -v : v;
}

Exato abs128(Exato v) { return v < 0 ? -v : v; }

// One cent, in the units above.
constexpr Exato Centavo = Escala / 100;

struct TItens
{
    const LeitorXmlAutoridade& nota;
    // The sum of a field over every item (the path below det).
    Exato soma(const char* abaixoDoItem) const
    {
        Exato total = 0;
        const QByteArray xpath = QByteArray("/n:NFe/n:infNFe/n:det/") + abaixoDoItem;
        for (const QString& t : nota.todos(xpath.constData()))
            total += exato(t);
        return total;
    }
    Exato total(const char* abaixoDoTotal) const
    {
        return exato(nota.texto((QByteArray("/n:NFe/n:infNFe/n:total/") + abaixoDoTotal).constData()));
    }
};

// An IBS or CBS amount against its base and rate: the effective rate where the rate is reduced
// (and that rate against the reduction), the rate itself otherwise. A deferred or returned part,
// or a government purchase, changes the amount: such a sphere is not checked here.
bool esferaConfere(const LeitorXmlAutoridade& nota, const QString& grupo, const QString& esfera, const char* aliquota,
                   const char* valor)
{
    const auto campo = [&](const QString& caminho) {
        return nota.texto((grupo + u'/' + caminho).toUtf8().constData());
    };
    if (nota.existe((grupo + QStringLiteral("/n:gTribCompraGov")).toUtf8().constData())
        || nota.existe((grupo + u'/' + esfera + QStringLiteral("/n:gDif")).toUtf8().constData())
        || nota.existe((grupo + u'/' + esfera + QStringLiteral("/n:gDevTrib")).toUtf8().constData()))
        return true;
    const Exato base = exato(campo(QStringLiteral("n:vBC")));
    const Exato p = exato(campo(esfera + QStringLiteral("/n:") + QLatin1String(aliquota)));
    Exato efetiva = p;
    if (nota.existe((grupo + u'/' + esfera + QStringLiteral("/n:gRed")).toUtf8().constData())) {
        const Exato reducao = exato(campo(esfera + QStringLiteral("/n:gRed/n:pRedAliq")));
        efetiva = exato(campo(esfera + QStringLiteral("/n:gRed/n:pAliqEfet")));
        // rate × (100 − reduction) / 100, to the four decimals the field holds.
        const Exato esperada = p * (100 * Escala - reducao) / (100 * Escala);
        if (abs128(efetiva - esperada) > Escala / 10000)
            return false;
    }
    const Exato v = exato(campo(esfera + QStringLiteral("/n:") + QLatin1String(valor)));
    return abs128(v - base * efetiva / (100 * Escala)) <= Centavo;
}

// What the document says of its operation: the finality's reference, each item's CFOP against the
// operation, the recipient's state and the finality, a contributor's state registration, the
// instalments against the emission day, and the payments against vNF (none on a return or an
// adjustment).
std::optional<RecusasAutoridade::TRegra> conferirOperacao(const LeitorXmlAutoridade& nota)
{
    const auto campo = [&nota](const char* caminho) {
        return nota.texto((QStringLiteral("/n:NFe/n:infNFe/") + QLatin1String(caminho)).toUtf8().constData());
    };
    const int modelo = campo("n:ide/n:mod").toInt();
    const int finNFe = campo("n:ide/n:finNFe").toInt();
    const bool referencia = nota.existe("/n:NFe/n:infNFe/n:ide/n:NFref");
    if (finNFe == 2 && !referencia)
        return RecusasAutoridade::TRegra::ComplementarSemReferencia;
    if (finNFe == 4 && !referencia)
        return RecusasAutoridade::TRegra::DevolucaoSemReferencia;

    // Each item's CFOP against the operation, the recipient's state and the finality: the
    // codes of operations within the country (1, 2, 5, 6), as a document names them.
    const QString ufEmitente = campo("n:emit/n:enderEmit/n:UF");
    const QString ufDestino = campo("n:dest/n:enderDest/n:UF");
    const bool saida = campo("n:ide/n:tpNF") == u"1";
    const QStringList cfops = nota.todos("/n:NFe/n:infNFe/n:det/n:prod/n:CFOP");
    for (int i = 1; i <= cfops.size(); ++i) {
        const QString cfop = cfops.at(i - 1).trimmed();
        const QString icms = QStringLiteral("/n:NFe/n:infNFe/n:det[%1]/n:imposto/n:ICMS/*/").arg(i);
        // The counter's document is within the state and its items' situations are the local
        // rules' (TNFeValidarRegras).
        if (modelo == 65)
            continue;
        const QChar digito = cfop.isEmpty() ? QChar() : cfop.at(0);
        if (saida && (digito == u'1' || digito == u'2'))
            return RecusasAutoridade::TRegra::CFOPEntradaNaSaida;
        if (!saida && (digito == u'5' || digito == u'6'))
            return RecusasAutoridade::TRegra::CFOPSaidaNaEntrada;
        if (ufDestino.isEmpty() || ufDestino == u"EX")
            continue;
        if ((digito == u'1' || digito == u'5') && ufDestino != ufEmitente)
            return RecusasAutoridade::TRegra::CFOPEstadualOutraUF;
        if ((digito == u'2' || digito == u'6') && ufDestino == ufEmitente)
            return RecusasAutoridade::TRegra::CFOPInterestadualMesmaUF;
        static const QStringList devolucoes = {
            QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("204"),
            QStringLiteral("208"), QStringLiteral("209"), QStringLiteral("210"), QStringLiteral("211"),
            QStringLiteral("212"), QStringLiteral("213"), QStringLiteral("214"), QStringLiteral("215"),
            QStringLiteral("216"), QStringLiteral("410"), QStringLiteral("411"), QStringLiteral("412"),
            QStringLiteral("413"), QStringLiteral("503"), QStringLiteral("553"), QStringLiteral("555"),
            QStringLiteral("556"), QStringLiteral("660"), QStringLiteral("661"), QStringLiteral("662"),
            QStringLiteral("918"), QStringLiteral("919"), QStringLiteral("921")};
        if (finNFe == 4 && !devolucoes.contains(cfop.mid(1)))
            return RecusasAutoridade::TRegra::CFOPDevolucao;
        if (finNFe != 4 && devolucoes.contains(cfop.mid(1)))
            return RecusasAutoridade::TRegra::CFOPDevolucaoSemDevolucao;
    }

    // Each item of a substitution names its CEST; each item of an interstate sale to a final
    // consumer who pays no ICMS carries the destination state's share (the plain Simples Nacional
    // and services excepted).
    const bool simples = campo("n:emit/n:CRT") == u"1" || campo("n:emit/n:CRT") == u"4";
    const bool partilha = modelo == 55 && saida && campo("n:ide/n:idDest") == u"2" && campo("n:ide/n:indFinal") == u"1"
                          && campo("n:dest/n:indIEDest") == u"9" && !simples;
    for (int i = 1; i <= cfops.size(); ++i) {
        const QString det = QStringLiteral("/n:NFe/n:infNFe/n:det[%1]").arg(i);
        const auto existe = [&](const QString& abaixo) { return nota.existe((det + abaixo).toUtf8().constData()); };
        const bool comST = existe(QStringLiteral("/n:imposto/n:ICMS/*/n:vBCST[number(.) > 0]"));
        const bool substituicao = existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMS10"))
                                  || existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMS30"))
                                  || existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMS60"))
                                  || existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMS70"))
                                  || existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMSSN201"))
                                  || existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMSSN202"))
                                  || existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMSSN500"))
                                  || (comST && (existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMS90"))
                                                || existe(QStringLiteral("/n:imposto/n:ICMS/n:ICMSSN900"))));
        if (substituicao && nota.texto((det + QStringLiteral("/n:prod/n:CEST")).toUtf8().constData()).isEmpty())
            return RecusasAutoridade::TRegra::CESTAusente;
        if (partilha && !existe(QStringLiteral("/n:imposto/n:ISSQN")) && !existe(QStringLiteral("/n:imposto/n:ICMSUFDest")))
            return RecusasAutoridade::TRegra::PartilhaUFDestino;
    }

    // A contributor recipient names its state registration.
    if (modelo == 55 && campo("n:dest/n:indIEDest") == u"1" && campo("n:dest/n:IE").isEmpty())
        return RecusasAutoridade::TRegra::IEDestinatario;

    // Each instalment falls on the emission day or later.
    const QString emissao = campo("n:ide/n:dhEmi").left(10);
    for (const QString& vencimento : nota.todos("/n:NFe/n:infNFe/n:cobr/n:dup/n:dVenc"))
        if (vencimento.trimmed() < emissao)
            return RecusasAutoridade::TRegra::VencimentoAntesDaEmissao;

    // The payments: a return or an adjustment pays nothing; any other document is paid its vNF.
    const QStringList formas = nota.todos("/n:NFe/n:infNFe/n:pag/n:detPag/n:tPag");
    if (finNFe == 3 || finNFe == 4) {
        for (const QString& f : formas)
            if (f.trimmed() != u"90")
                return RecusasAutoridade::TRegra::PagamentoSemPagamento;
        return std::nullopt;
    }
    Exato pago = 0;
    for (const QString& v : nota.todos("/n:NFe/n:infNFe/n:pag/n:detPag/n:vPag"))
        pago += exato(v);
    const Exato troco = exato(campo("n:pag/n:vTroco"));
    const Exato vNF = exato(campo("n:total/n:ICMSTot/n:vNF"));
    if (pago < vNF)
        return RecusasAutoridade::TRegra::PagamentoMenor;
    if (troco == 0 && pago > vNF)
        return RecusasAutoridade::TRegra::PagamentoMaior;
    if (troco > 0 && pago - troco != vNF)
        return RecusasAutoridade::TRegra::Troco;
    return std::nullopt;
}

} // namespace

std::optional<TAutoridadeSimulada::TRegra> TAutoridadeSimulada::conferirSomas(const LeitorXmlAutoridade& nota)
{
    const QStringList indicadores = nota.todos("/n:NFe/n:infNFe/n:det/n:prod/n:indTot");
    for (int i = 1; i <= indicadores.size(); ++i) {
        const QString det = QStringLiteral("/n:NFe/n:infNFe/n:det[%1]").arg(i);
        const auto campo = [&](const char* caminho) {
            return nota.texto((det + u'/' + QLatin1String(caminho)).toUtf8().constData());
        };
        const Exato qCom = exato(campo("n:prod/n:qCom"));
        const Exato vUnCom = exato(campo("n:prod/n:vUnCom"));
        const Exato vProd = exato(campo("n:prod/n:vProd"));
        if (abs128(vProd * Escala - qCom * vUnCom) > Centavo * Escala)
            return TRegra::ValorProduto;
        const QString grupo = det + QStringLiteral("/n:imposto/n:IBSCBS/n:gIBSCBS");
        if (nota.existe(grupo.toUtf8().constData())) {
            if (!esferaConfere(nota, grupo, QStringLiteral("n:gIBSUF"), "pIBSUF", "vIBSUF")
                || !esferaConfere(nota, grupo, QStringLiteral("n:gIBSMun"), "pIBSMun", "vIBSMun")
                || !esferaConfere(nota, grupo, QStringLiteral("n:gCBS"), "pCBS", "vCBS"))
                return TRegra::ValorIBSCBS;
            const auto valor = [&](const char* c) { return exato(nota.texto((grupo + u'/' + QLatin1String(c)).toUtf8().constData())); };
            if (valor("n:vIBS") != valor("n:gIBSUF/n:vIBSUF") + valor("n:gIBSMun/n:vIBSMun"))
                return TRegra::ValorIBSCBS;
        }
    }

    const TItens itens{nota};
    const struct
    {
        const char* item;
        const char* total;
        TRegra regra;
    } somas[] = {
        {"n:imposto/n:ICMS/*/n:vBC", "n:ICMSTot/n:vBC", TRegra::TotalBC},
        {"n:imposto/n:ICMS/*/n:vICMS", "n:ICMSTot/n:vICMS", TRegra::TotalICMS},
        {"n:imposto/n:ICMS/*/n:vBCST", "n:ICMSTot/n:vBCST", TRegra::TotalBCST},
        {"n:imposto/n:ICMS/*/n:vICMSST", "n:ICMSTot/n:vST", TRegra::TotalST},
        {"n:prod[n:indTot='1']/n:vProd", "n:ICMSTot/n:vProd", TRegra::TotalProdutos},
        {"n:prod/n:vDesc", "n:ICMSTot/n:vDesc", TRegra::TotalDesconto},
        {"n:imposto/n:IPI/n:IPITrib/n:vIPI", "n:ICMSTot/n:vIPI", TRegra::TotalIPI},
        {"n:imposto/n:PIS/*/n:vPIS", "n:ICMSTot/n:vPIS", TRegra::TotalPIS},
        {"n:imposto/n:COFINS/*/n:vCOFINS", "n:ICMSTot/n:vCOFINS", TRegra::TotalCOFINS},
        {"n:prod/n:vOutro", "n:ICMSTot/n:vOutro", TRegra::TotalOutros},
    };
    for (const auto& s : somas)
        if (itens.soma(s.item) != itens.total(s.total))
            return s.regra;

    // An import (an item's CFOP beginning with 3) adds customs charges the items do not carry:
    // its vNF is not checked.
    bool importacao = false;
    for (const QString& cfop : nota.todos("/n:NFe/n:infNFe/n:det/n:prod/n:CFOP"))
        importacao = importacao || cfop.trimmed().startsWith(u'3');
    // vNF: the products less the discounts, plus what the operation adds; the desonerated ICMS
    // may be left in.
    Exato vNF = itens.total("n:ICMSTot/n:vProd") - itens.total("n:ICMSTot/n:vDesc");
    for (const char* parcela : {"n:ICMSTot/n:vST", "n:ICMSTot/n:vFCPST", "n:ICMSTot/n:vFrete", "n:ICMSTot/n:vSeg",
                                "n:ICMSTot/n:vOutro", "n:ICMSTot/n:vII", "n:ICMSTot/n:vIPI", "n:ICMSTot/n:vIPIDevol",
                                "n:ISSQNtot/n:vServ"})
        vNF += itens.total(parcela);
    const Exato declarado = itens.total("n:ICMSTot/n:vNF");
    if (!importacao && declarado != vNF && declarado != vNF - itens.total("n:ICMSTot/n:vICMSDeson"))
        return TRegra::TotalNF;

    // The reform totals add the groups the items carry.
    const bool grupos = nota.existe("/n:NFe/n:infNFe/n:det/n:imposto/n:IBSCBS/n:gIBSCBS");
    const bool totais = nota.existe("/n:NFe/n:infNFe/n:total/n:IBSCBSTot");
    if (grupos || totais) {
        const struct
        {
            const char* item;
            const char* total;
        } reforma[] = {
            {"n:imposto/n:IBSCBS/n:gIBSCBS/n:vBC", "n:IBSCBSTot/n:vBCIBSCBS"},
            {"n:imposto/n:IBSCBS/n:gIBSCBS/n:gIBSUF/n:vIBSUF", "n:IBSCBSTot/n:gIBS/n:gIBSUF/n:vIBSUF"},
            {"n:imposto/n:IBSCBS/n:gIBSCBS/n:gIBSMun/n:vIBSMun", "n:IBSCBSTot/n:gIBS/n:gIBSMun/n:vIBSMun"},
            {"n:imposto/n:IBSCBS/n:gIBSCBS/n:gCBS/n:vCBS", "n:IBSCBSTot/n:gCBS/n:vCBS"},
        };
        for (const auto& s : reforma)
            if (itens.soma(s.item) != itens.total(s.total))
                return TRegra::TotalIBSCBS;
    }
    return std::nullopt;
}

std::optional<TAutoridadeSimulada::TRegra> TAutoridadeSimulada::conferirQrCode(const LeitorXmlAutoridade& nota,
                                                                              const QString& chave,
                                                                              const TAssinatura& assinatura)
{
    const QString qr = nota.texto("/n:NFe/n:infNFeSupl/n:qrCode");
    if (qr.isEmpty())
        return TRegra::QrCodeAusente;
    const QString tpAmb = nota.texto("/n:NFe/n:infNFe/n:ide/n:tpAmb");
    const bool offline = nota.texto("/n:NFe/n:infNFe/n:ide/n:tpEmis") == u"9";
    const QString emitente = nota.texto("/n:NFe/n:infNFe/n:emit/n:CNPJ") + nota.texto("/n:NFe/n:infNFe/n:emit/n:CPF");
    const auto csc = [this, &emitente](int id) -> std::optional<QString> {
        std::lock_guard<std::mutex> g(FTrava);
        const auto it = FCsc.find(QStringLiteral("%1/%2").arg(emitente).arg(id));
        return it == FCsc.end() ? std::nullopt : std::optional<QString>(it->second);
    };

    if (qr.contains(QStringLiteral("chNFe="))) {
        // Version 1: a query string whose hash covers everything before cHashQRCode.
        const QString consulta = qr.mid(qr.indexOf(u'?') + 1);
        QMap<QString, QString> campos;
        for (const QString& par : consulta.split(u'&'))
            campos.insert(par.section(u'=', 0, 0), par.section(u'=', 1));
        if (campos.value(QStringLiteral("chNFe")) != chave)
            return TRegra::QrCodeChave;
        if (campos.value(QStringLiteral("tpAmb")) != tpAmb)
            return TRegra::QrCodeAmbiente;
        const std::optional<QString> token = csc(campos.value(QStringLiteral("cIdToken")).toInt());
        if (!token)
            return TRegra::QrCodeCsc;
        const QString parametros = consulta.left(consulta.indexOf(QStringLiteral("&cHashQRCode=")));
        if (sha1(parametros + *token).compare(campos.value(QStringLiteral("cHashQRCode")), Qt::CaseInsensitive) != 0)
            return TRegra::QrCodeHash;
        return std::nullopt;
    }

    // Versions 2 and 3: "?p=" and fields separated by vertical bars.
    const qsizetype p = qr.indexOf(QStringLiteral("?p="));
    const QStringList campos = p < 0 ? QStringList() : qr.mid(p + 3).split(u'|');
    if (campos.value(0) != chave)
        return TRegra::QrCodeChave;
    const QString versao = campos.value(1);
    // On-line: key|2|tpAmb|idCSC|hash, key|3|tpAmb; off-line: key|2|tpAmb|dd|vNF|digVal|idCSC|hash,
    // key|3|tpAmb|dd|vNF|tpDest|idDest|signature. The schema ties each version's form to the key's
    // emission digit; a form it let through only with its check left out is refused as it would.
    const qsizetype esperados = versao == u"2" ? (offline ? 8 : 5) : versao == u"3" ? (offline ? 8 : 3) : -1;
    if (campos.size() != esperados)
        return TRegra::EsquemaLote;
    if (campos.at(2) != tpAmb)
        return TRegra::QrCodeAmbiente;
    if (versao == u"3") {
        if (offline && !assinaturaQrValida(assinatura.certificadoDer, campos.mid(0, 7).join(u'|'), campos.at(7)))
            return TRegra::QrCodeHash;
        return std::nullopt;
    }
    bool numero = false;
    const int id = campos.at(campos.size() - 2).toInt(&numero);
    const std::optional<QString> token = numero ? csc(id) : std::nullopt;
    if (!token)
        return TRegra::QrCodeCsc;
    if (sha1(campos.mid(0, campos.size() - 1).join(u'|') + *token).compare(campos.last(), Qt::CaseInsensitive) != 0)
        return TRegra::QrCodeHash;
    return std::nullopt;
}
