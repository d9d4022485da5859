// The fiscal-document helpers of TUtilitarios: the engine's SSL libraries and TLS type with a
// real signature and a real POST, batch numbers, the last NSU, an invoice's instalments, and the
// e-mail of an issued invoice through the real mail component to the local SMTP server and to
// python3-aiosmtpd.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/TGerenciadorLog.h"
#include "core/TTratamentoErros.h"
#include "core/TUtilitarios.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "platform/db/DbError.h"
#include "platform/money/Errors.h"
#include "platform/net/TFisMail.h"
#include "platform/paths/DataRoot.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/FakeSefazServer.h"
#include "tests/support/FisNFeTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/MensagemEmail.h"
#include "tests/support/RecordingDanfe.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestSessoes.h"

namespace {

using Operacao = RecordingPresenter::Operation;

struct ConjuntoSsl
{
    TSSLLib lib;
    TSSLCryptLib cripto;
    TSSLHttpLib http;
    TSSLXmlSignLib assinatura;
    bool operator==(const ConjuntoSsl&) const = default;
};

ConjuntoSsl conjunto(const TFisNFe& nfe)
{
    const TGeralConf& g = nfe.Configuracoes().Geral();
    return {g.SSLLib(), g.SSLCryptLib(), g.SSLHttpLib(), g.SSLXmlSignLib()};
}

TEST(CertificadoDigital, EachSetSignsAndPostsOnOpenSsl)
{
    const ConjuntoSsl openssl{TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL,
                              TSSLXmlSignLib::xsLibXml2};
    const ConjuntoSsl capicom{TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet,
                              TSSLXmlSignLib::xsMsXmlCapicom};
    const ConjuntoSsl wincrypt{TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp,
                               TSSLXmlSignLib::xsLibXml2};
    const std::pair<const char*, ConjuntoSsl> casos[] = {
        {" openssl ", openssl}, {"CAPICOM", capicom}, {"", wincrypt}, {"WinCrypt", wincrypt}};

    FisNFeTeste teste;
    TFisNFe& nfe = teste.nfe();
    nfe.SSL().setArquivoCA(TestPki::instance().caPem());
    FakeSefazServer servidor(TestPki::instance());
    servidor.setHandler([](const FakeSefazServer::Request&) { return FakeSefazServer::Reply{.body = "<ok/>"}; });
    for (const auto& [nome, esperado] : casos) {
        SCOPED_TRACE(nome);
        TUtilitarios::SetCertificadoDigital(nfe, QString::fromUtf8(nome));
        EXPECT_EQ(conjunto(nfe), esperado);
        NotaFiscal& nota = teste.adicionar(PreencherNFeSimples);
        nota.Assinar();
        EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao().toStdString();
        EXPECT_EQ(nfe.SSL().Enviar(QStringLiteral("<teste/>"), servidor.url(QStringLiteral("/ws")), QString(), {}, {}, true),
                  QStringLiteral("<ok/>"));
        teste.notas().Clear();
    }
    EXPECT_EQ(servidor.requests().size(), 4);

    try {
        TUtilitarios::SetCertificadoDigital(nfe, QStringLiteral(" xyz"));
        ADD_FAILURE() << "deveria recusar";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tipo de SSL não reconhecido:  xyz"));
    }
    EXPECT_EQ(conjunto(nfe), wincrypt);

    // The TLS type: only the exact spelling asks for 1.2 alone; nothing goes below 1.2.
    const std::pair<const char*, TSSLType> tipos[] = {
        {"LT_TLSV1_2", TSSLType::LT_TLSv1_2}, {"LT_TLSv1_2", TSSLType::LT_all}, {"", TSSLType::LT_all}};
    for (const auto& [nome, tipo] : tipos) {
        TUtilitarios::SetCertificadoSeguranca(nfe, QString::fromLatin1(nome));
        EXPECT_EQ(nfe.SSL().SSLType(), tipo) << nome;
    }
    servidor.setTls11Only(true);
    EXPECT_THROW((void)nfe.SSL().Enviar(QStringLiteral("<teste/>"), servidor.url(QStringLiteral("/ws")), QString(), {}, {},
                                        true),
                 EFisDFeException);
    EXPECT_EQ(servidor.requests().size(), 4);
}

TEST(NumerosDeLote, FromTheClock)
{
    ScopedClock relogio(QDateTime(QDate(2025, 12, 11), QTime(15, 30, 0)));
    EXPECT_EQ(TUtilitarios::GerarLoteNFe(), QStringLiteral("20251211153000"));
    EXPECT_EQ(TUtilitarios::GetLoteInteger(), Q_INT64_C(2512111530));
    relogio.set(QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(TUtilitarios::GerarLoteNFe(), QStringLiteral("20310102030405"));
    EXPECT_EQ(TUtilitarios::GetLoteInteger(), Q_INT64_C(3101020304));
}

class DocumentosBanco : public TestSessoes
{
protected:
    void SetUp() override
    {
        inserirEmpresa(1, QStringLiteral("Loja Matriz"));
        inserirEmpresa(2, QStringLiteral("Loja Filial"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000100'"));
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME) VALUES (1, 'CAIXA01')"));
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
        ASSERT_TRUE(empresa.TerminalSelecionado());
    }
};

TEST_F(DocumentosBanco, UltimoNsuOfTheActiveCompanyOnly)
{
    TUtilitarios::GetNumeroultNSU(QStringLiteral("000000000000250"));
    EXPECT_EQ(ConsultaTeste::Linhas(dm.DBConexao, QStringLiteral("SELECT EMPRESA, NFE_ULTNSU FROM CONFIG_EMPRESAS ORDER BY 1")),
              (QStringList{QStringLiteral("1|000000000000250"), QStringLiteral("2|000000000000100")}));
    EXPECT_EQ(empresa.DadosEmpresa().NFE_ULTNSU, QStringLiteral("000000000000250"));
    EXPECT_EQ(empresa.TerminalAtual().NOME, QStringLiteral("CAIXA01"));

    // A failed write is logged and swallowed: the older NSU stays, so the next query repeats.
    TUtilitarios::GetNumeroultNSU(QString(300, u'9'));
    EXPECT_EQ(empresa.DadosEmpresa().NFE_ULTNSU, QStringLiteral("000000000000250"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")),
              QStringLiteral("000000000000250"));
    EXPECT_TRUE(linhasMensagens().join(u'\n').contains(
        QStringLiteral("[31/07/2025 10:20:30] [ERRO] SQL_ERRO: Erro em GetNumeroultNSU: ")));
}

TEST_F(DocumentosBanco, FaturasOfOneCompanyAndSaleInOrder)
{
    const char* linhas[][5] = {
        // company, sale, emission, due date, document
        {"1", "55", "2025-07-01", "2025-09-01", "55/2"}, {"1", "55", "2025-07-01", "2025-08-01", "55/3"},
        {"1", "55", "2025-07-01", "2025-08-01", "55/1"}, {"1", "55", "2025-06-30", "2025-10-01", "55/0"},
        {"2", "55", "2025-07-01", "2025-08-01", "X"},    {"1", "56", "2025-07-01", "2025-08-01", "Y"},
    };
    for (const auto& l : linhas)
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, DATA, VENCIMENTO, DOCUMENTO, VALOR)"
                                " VALUES (:E, :V, CAST(:D AS DATE), CAST(:VC AS DATE), :DOC, 10)"),
                 {{"E", QString::fromLatin1(l[0]).toInt()},
                  {"V", QString::fromLatin1(l[1]).toInt()},
                  {"D", QString::fromLatin1(l[2])},
                  {"VC", QString::fromLatin1(l[3])},
                  {"DOC", QString::fromLatin1(l[4])}});
    Query faturas(dm.DBConexao);
    TUtilitarios::GetFaturaNFe(faturas, 1, 55);
    QStringList documentos;
    for (; !faturas.eof(); faturas.next())
        documentos << faturas.field(QStringLiteral("DOCUMENTO")).asString();
    EXPECT_EQ(documentos, (QStringList{QStringLiteral("55/0"), QStringLiteral("55/1"), QStringLiteral("55/3"),
                                       QStringLiteral("55/2")}));

    Connection fechada;
    Query semBanco(fechada);
    EXPECT_THROW(TUtilitarios::GetFaturaNFe(semBanco, 1, 55), PlatformError);
    EXPECT_TRUE(linhasMensagens().join(u'\n').contains(QStringLiteral("SQL_ERRO: Erro em GetFaturaNFe: ")));
}

// The e-mail of an issued invoice: a signed NF-e saved by the engine, the sale that names it, and
// the real mail component pointed at a local SMTP server.
class EmailNF : public TestSessoes
{
protected:
    static constexpr const char* Usuario = "nfe@padaria.com.br";
    static constexpr const char* Senha = "segredo-do-smtp";

    void SetUp() override
    {
        inserirEmpresa(1, QStringLiteral("Padaria São João Ltda"), QString::fromLatin1(TestPki::CNPJ));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NOME_FANTASIA = :F, EMAIL_NFE_ENVIA = 'SIM',"
                                " EMAIL_ENVIA_XML = 'SIM', EMAIL_ENVIA_XML_EMAIL = 'contador@escritorio.com.br'"),
                 {{"F", QStringLiteral("Padaria São João")}});
        empresa.DefinirEmpresaAtiva(1);
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, EMAIL) VALUES (9, 'Cliente', 'cliente@exemplo.com.br')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (10, 'Sem e-mail')"));

        NotaFiscal& nota = fis.adicionar(PreencherNFeSimples);
        nota.Assinar();
        ASSERT_TRUE(nota.GravarXML());
        arquivo = nota.NomeArq();
        chave = nota.NumID();
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        xml = f.readAll();
        fis.notas().Clear();
        // An authorised NF-e: only a fiscal document goes to the customer.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, NUMERO_NOTAFISCAL, NFE_ARQUIVO, TIPO_NF,"
                                " STATUS, NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO) VALUES"
                                " (55, 1, 9, 123, :A, 'NFE', 'FECHADO', '100', '135250000000001')"),
                 {{"A", arquivo}});

        servidor.setCredentials(Usuario, Senha);
        apontar(servidor.port());
        fis.nfe().setMAIL(&mail);
    }

    // The log lines of the session go out while the engine's data root still exists.
    void TearDown() override { TGerenciadorLog::FlushLogs(); }

    void apontar(quint16 porta)
    {
        mail.setHost(QStringLiteral("127.0.0.1"));
        mail.setPort(QString::number(porta));
        mail.SetTLS(true);
        mail.setUsername(QString::fromLatin1(Usuario));
        mail.setPassword(QString::fromLatin1(Senha));
        mail.setFrom(QString::fromLatin1(Usuario));
        mail.setFromName(QStringLiteral("Padaria São João"));
        mail.setCaFile(TestPki::instance().caPem());
        mail.setTimeoutMs(10000);
    }

    // What the customer's mail program shows of message n.
    MensagemLida lida(int n = 0) { return lerMensagemEmail(servidor.messages().value(n).data); }

    void conferirMensagemDoCliente(const MensagemLida& m)
    {
        ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
        EXPECT_EQ(m.subject, QStringLiteral("Nota Fiscal Nº: 000123 de Padaria São João"));
        EXPECT_EQ(m.to, QStringLiteral("cliente@exemplo.com.br"));
        EXPECT_EQ(m.plain, QStringLiteral("Segue em anexo o arquivo XML referente à Nota Fiscal de Número 000123"));
        ASSERT_GE(m.anexos.size(), 1);
        EXPECT_EQ(m.anexos[0].nome, chave + QStringLiteral("-nfe.xml"));
        EXPECT_EQ(m.anexos[0].dados, xml);
    }

    // The wait box opened once with the texts and closed after.
    void conferirEspera(const char* titulo, const char* para)
    {
        QList<RecordingPresenter::Call> espera;
        for (const auto& c : tela.calls())
            if (c.operation == Operacao::WaitOpen || c.operation == Operacao::WaitClose)
                espera << c;
        ASSERT_EQ(espera.size(), 2);
        EXPECT_EQ(espera[0].operation, Operacao::WaitOpen);
        EXPECT_EQ(espera[0].windowTitle, QString::fromUtf8(titulo));
        EXPECT_EQ(espera[0].text,
                  QStringLiteral("Aguarde.... enviando XML da NF: \"000123\" para o email: \"%1\"").arg(QString::fromUtf8(para)));
        EXPECT_EQ(espera[1].operation, Operacao::WaitClose);
        EXPECT_FALSE(tela.waitBoxVisible());
    }

    QStringList mensagensMostradas()
    {
        QStringList textos;
        for (const auto& c : tela.messages())
            textos << c.messageTitle + u'|' + c.text;
        return textos;
    }

    FisNFeTeste fis;
    LocalSmtpServer servidor{TestPki::instance()};
    TFisMail mail;
    QString arquivo;
    QString chave;
    QByteArray xml;
};

TEST_F(EmailNF, TheCustomerGetsTheXmlAndWithAPrinterThePdf)
{
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), false);
    ASSERT_EQ(servidor.messages().size(), 1);
    EXPECT_EQ(servidor.messages()[0].rcptTo, QList<QByteArray>{"cliente@exemplo.com.br"});
    EXPECT_TRUE(servidor.messages()[0].tls);
    const MensagemLida semImpressora = lida(0);
    conferirMensagemDoCliente(semImpressora);
    EXPECT_EQ(semImpressora.anexos.size(), 1);
    conferirEspera("Enviando Nota Fiscal por email", "cliente@exemplo.com.br");

    QTemporaryDir pastaPdf;
    RecordingDanfe danfe(pastaPdf.path());
    fis.nfe().setDANFE(&danfe);
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), false);
    const MensagemLida comImpressora = lida(1);
    conferirMensagemDoCliente(comImpressora);
    ASSERT_EQ(comImpressora.anexos.size(), 2);
    EXPECT_EQ(comImpressora.anexos[1].tipo, QStringLiteral("application/pdf"));
    const QString pdf = pastaPdf.filePath(chave + QStringLiteral("-nfe.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << "the PDF stays on disk";
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(comImpressora.anexos[1].dados, f.readAll());
    EXPECT_TRUE(mensagensMostradas().isEmpty());
}

TEST_F(EmailNF, WhenItSendsAndWhenItTellsWhy)
{
    // The company's switch, unless sent by hand.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_NFE_ENVIA = 'NAO'"));
    empresa.DefinirEmpresaAtiva(1);
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), false);
    EXPECT_EQ(servidor.connections(), 0);
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), true);
    EXPECT_EQ(servidor.messages().size(), 1);

    // No mail host, or no mail component: nothing, silently.
    mail.setHost(QStringLiteral("  "));
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), true);
    fis.nfe().setMAIL(nullptr);
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), true);
    TUtilitarios::EnviarEmailNFContador(55, fis.nfe(), true);
    EXPECT_EQ(servidor.connections(), 1);
    fis.nfe().setMAIL(&mail);
    mail.setHost(QStringLiteral("127.0.0.1"));

    // A customer without e-mail, a sale without its file.
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 10"));
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), true);
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 9, NFE_ARQUIVO = :A"), {{"A", arquivo + QStringLiteral(".x")}});
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), true);
    EXPECT_EQ(mensagensMostradas(),
              (QStringList{QStringLiteral("E-Mail|Cliente não tem email cadastrado. \r\n\r\nNão foi possivel enviar XML da "
                                          "Nota Fiscal por email."),
                           QStringLiteral("Informação|Arquivo XML não foi gerado para enviar por e-mail.")}));
    EXPECT_EQ(servidor.connections(), 1);
    EXPECT_EQ(tela.waitBoxesCreated(), 1);
}

TEST_F(EmailNF, ARefusedLoginReachesTheCallerAfterTheWaitBoxClosed)
{
    servidor.refuseAuth("535 5.7.8 Usuario ou senha invalidos");
    try {
        TUtilitarios::EnviarEmailNF(55, fis.nfe(), false);
        ADD_FAILURE() << "deveria falhar";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("535 5.7.8 Usuario ou senha invalidos"))) << e.what();
        EXPECT_FALSE(tela.waitBoxVisible());
        // What the caller does with it: the log. No file under the data root holds the password.
        TTratamentoErros::LogarErro(e.mensagem(), TTipoErro::teErro);
    }
    conferirEspera("Enviando Nota Fiscal por email", "cliente@exemplo.com.br");
    EXPECT_EQ(servidor.connections(), 1) << "a refusal is not repeated";
    QDirIterator arquivos(DataRoot::path(QString()), QDir::Files, QDirIterator::Subdirectories);
    int lidos = 0;
    while (arquivos.hasNext()) {
        QFile f(arquivos.next());
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains(Senha)) << f.fileName().toStdString();
            ++lidos;
        }
    }
    EXPECT_GT(lidos, 0);
    EXPECT_TRUE(linhasMensagens().join(u'\n').contains(QStringLiteral("535 5.7.8")));
}

TEST_F(EmailNF, TheAccountantGetsTheXmlWithoutPdf)
{
    QTemporaryDir pastaPdf;
    RecordingDanfe danfe(pastaPdf.path());
    fis.nfe().setDANFE(&danfe);
    TUtilitarios::EnviarEmailNFContador(55, fis.nfe(), false);
    ASSERT_EQ(servidor.messages().size(), 1);
    EXPECT_EQ(servidor.messages()[0].rcptTo, QList<QByteArray>{"contador@escritorio.com.br"});
    const MensagemLida m = lida(0);
    EXPECT_EQ(m.subject, QStringLiteral("Nota Fiscal Nº: 000123 de Padaria São João"));
    ASSERT_EQ(m.anexos.size(), 1);
    EXPECT_EQ(m.anexos[0].dados, xml);
    EXPECT_TRUE(danfe.calls().isEmpty());
    conferirEspera("Enviando Nota Fiscal para contabilidade por email", "contador@escritorio.com.br");

    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_ENVIA_XML_EMAIL = NULL"));
    empresa.DefinirEmpresaAtiva(1);
    TUtilitarios::EnviarEmailNFContador(55, fis.nfe(), false);
    EXPECT_EQ(mensagensMostradas(), QStringList{QStringLiteral("E-Mail|Email não cadastrado nas configurações. \r\n\r\nNão "
                                                               "foi possivel enviar XML da Nota Fiscal por email.")});
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_ENVIA_XML = 'NAO', EMAIL_ENVIA_XML_EMAIL = 'c@d.e'"));
    empresa.DefinirEmpresaAtiva(1);
    TUtilitarios::EnviarEmailNFContador(55, fis.nfe(), true);
    EXPECT_EQ(servidor.connections(), 1);
}

TEST_F(EmailNF, AiosmtpdReceivesTheSameCustomerEmail)
{
    AiosmtpdServer outro(TestPki::instance(), QString::fromLatin1(Usuario), QString::fromLatin1(Senha));
    ASSERT_NE(outro.port(), 0) << outro.erro().toStdString();
    apontar(outro.port());
    TUtilitarios::EnviarEmailNF(55, fis.nfe(), false);
    const QList<QByteArray> recebidas = outro.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    conferirMensagemDoCliente(lerMensagemEmail(recebidas[0]));
    EXPECT_EQ(outro.envelope(1), (QStringList{QString::fromLatin1(Usuario), QStringLiteral("cliente@exemplo.com.br")}));
}

} // namespace
