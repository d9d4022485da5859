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

    if (modelo == 65)
        return conferirQrCode(nota, chave, a);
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
