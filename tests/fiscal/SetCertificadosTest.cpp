/*
 * Tests how the NF-e data module's SetCertificados and Configurar turn the company's settings into
 * the engine's configuration. The tests cover the full set of settings, the environment flag,
 * certificate loading from stored passwords, TLS to a simulated authority, and extra CA files. The
 * fixture adds retrato to the shop fixture. It flattens the configuration into name=value lines,
 * so a whole run compares against one expected list. Each test calls montarLoja first to build the
 * shop the module reads. Table-driven cases tag each failure with the case's name or value.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "core/TConfiguracaoFiscal.h"

#include "core/TDadosEmpresa.h"
#include "fiscal/TdmNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/crypto/TSegredos.h"
#include "platform/net/TFisMail.h"
#include "platform/paths/DataRoot.h"
#include "platform/paths/ProgramFiles.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/status/TNFeStatusServico.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/RecordingDanfe.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TLojaFiscalTeste.h"
#include "tests/support/TestPki.h"

namespace {

class SetCertificados : public TLojaFiscalTeste
{
protected:
    // Every setting the configuration touches, as "name=value" lines.
    QStringList retrato()
    {
        // Reads the live configuration on every call, so snapshots taken before and after a second
        // SetCertificados show any setting that moved.
        TFisNFe& nfe = modulo().FisNFe1();
        const TConfiguracoesNFe& c = nfe.Configuracoes();
        const TWebServicesConf& ws = c.WebServices();
        // Flags and enums are written as their integer value, so a bool prints 1 or 0. The
        // expected list is built the same way, with static_cast on the enum constants.
        auto n = [](auto v) { return QString::number(static_cast<int>(v)); };
        // Order is part of the comparison: QStringList equality is element by element. The schema
        // path goes through cleanPath, so separators or a trailing slash alone cannot fail the
        // match.
        return {
            "modelo=" + QString::number(c.Geral().ModeloDFCodigo()),
            "versao=" + n(c.Geral().VersaoDF()),
            "qrcode=" + n(c.Geral().VersaoQRCode()),
            "pfx=" + c.Certificados().ArquivoPFX(),
            "serie=" + c.Certificados().NumeroSerie(),
            "uf=" + ws.UF(),
            "timeout=" + QString::number(ws.TimeOut()),
            "aguardar=" + QString::number(ws.AguardarConsultaRet()),
            "intervalo=" + QString::number(ws.IntervaloTentativas()),
            "tentativas=" + QString::number(ws.Tentativas()),
            "ajusta=" + n(ws.AjustaAguardaConsultaRet()),
            "visualizar=" + n(ws.Visualizar()),
            "erroSchema=" + n(c.Geral().ExibirErroSchema()),
            "alerta=" + c.Geral().FormatoAlerta(),
            "nfe=" + c.Arquivos().PathNFe(),
            "inu=" + c.Arquivos().PathInu(),
            "evento=" + c.Arquivos().PathEvento(),
            "salvar=" + c.Arquivos().PathSalvar(),
            "schemas=" + QDir::cleanPath(c.Arquivos().PathSchemas()),
            "ambiente=" + QString::number(ws.AmbienteCodigo()),
            "emissao=" + QString::number(c.Geral().FormaEmissaoCodigo()),
            "938=" + n(c.Geral().ForcarGerarTagRejeicao938()),
            "ssl=" + n(c.Geral().SSLLib()),
            "tls=" + n(ws.SSLType()),
            "porCNPJ=" + n(c.Arquivos().SepararPorCNPJ()),
            "porMes=" + n(c.Arquivos().SepararPorMes()),
            "smtp=" + modulo().FisMail1().Host(),
        };
    }
};

// The whole configuration of an NF-e action comes from the company, and a second run changes
// nothing but the collection, which it empties.
TEST_F(SetCertificados, TheCompanyConfiguresTheEngineTheSameEveryTime)
{
    // The serial is stored in lower case with a space. The expected value is "0A1B", so
    // configuring upper-cases it and drops the space.
    montarLoja({{"NFE_CERTIFICADO_NUMSERIE", QStringLiteral("0a 1b")}, {"EMAIL_SMTPHOST", QStringLiteral("smtp.loja.test")}});
    TFisNFe& nfe = modulo().FisNFe1();
    // State set before configuring, to show what SetCertificados resets: a landscape DANFE, one
    // note in the collection and off-line emission.
    RecordingDanfe danfe(raiz.path());
    danfe.setTipoDANFE(TFisTipoImpressao::tiPaisagem);
    nfe.setDANFE(&danfe);
    nfe.NotasFiscais().Add();
    nfe.Configuracoes().Geral().setFormaEmissao(TFisTipoEmissao::teOffLine);

    modulo().SetCertificados();
    // The shop's rows are there for the later issues.
    EXPECT_EQ(valor("SELECT CPF_CNPJ FROM CAD_CLIENTES WHERE CODIGO = :C", {{"C", cliente()}}), "12345678909");
    EXPECT_EQ(produtos().size(), 2);
    EXPECT_EQ(valor("SELECT STATUS || '/' || NOME_TERMINAL || '/' || ID_USUARIO FROM CAIXA WHERE ID = :C", {{"C", caixa()}}),
              "ABERTO/CAIXA-01/7");
    EXPECT_GT(formaPagamento("FPCARTAOCREDITO"), 0);
    EXPECT_EQ(empresa.TerminalAtual().PORTAESCPOS, impressora().portText());
    // The company decides every value, including emissao=1, whatever form of emission was set on
    // the engine before the call. Only the "salvar" path ends with a slash.
    const QStringList esperado = {
        "modelo=55",
        "versao=" + QString::number(static_cast<int>(TnfVersaoDF::ve400)),
        "qrcode=" + QString::number(static_cast<int>(TnfVersaoQrCode::veqr300)),
        "pfx=" + arquivoPfx(),
        "serie=0A1B",
        "uf=SP",
        "timeout=18000",
        "aguardar=5000",
        "intervalo=3000",
        "tentativas=10",
        "ajusta=1",
        "visualizar=0",
        "erroSchema=0",
        "alerta=[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%",
        "nfe=" + DataRoot::path("NFE/GERADAS"),
        "inu=" + DataRoot::path("NFE/INUTILIZADAS"),
        "evento=" + DataRoot::path("NFE/EVENTOS"),
        "salvar=" + DataRoot::path("NFE/SALVAR") + "/",
        "schemas=" + QDir::cleanPath(ProgramFiles::nfeSchemas()),
        "ambiente=2",
        "emissao=1",
        "938=" + QString::number(static_cast<int>(TForcarGeracaoTag::fgtSempre)),
        "ssl=" + QString::number(static_cast<int>(TSSLLib::libOpenSSL)),
        "tls=" + QString::number(static_cast<int>(TSSLType::LT_TLSv1_2)),
        "porCNPJ=1",
        "porMes=1",
        "smtp=smtp.loja.test",
    };
    EXPECT_EQ(retrato(), esperado);
    // The note added before the call is gone.
    EXPECT_EQ(nfe.NotasFiscais().Count(), 0);
    // The landscape type set before the call is back to portrait.
    EXPECT_EQ(danfe.TipoDANFE(), TFisTipoImpressao::tiRetrato);
    // The engine holds the password in the form senhaPfx returns, not the form stored in the
    // company row.
    EXPECT_EQ(nfe.Configuracoes().Certificados().Senha(), senhaPfx());

    nfe.NotasFiscais().Add();
    // Loading the certificate here shows that a second SetCertificados unloads it:
    // CertificadoCarregado is false afterwards.
    nfe.SSL().CarregarCertificado();
    modulo().SetCertificados();
    EXPECT_EQ(retrato(), esperado);
    EXPECT_EQ(nfe.NotasFiscais().Count(), 0);
    EXPECT_FALSE(nfe.SSL().CertificadoCarregado());

    // A schema package the shop put under the data root is the one used.
    QDir().mkpath(DataRoot::path("Schemas/NFe"));
    // The file is created after the last SetCertificados and no configuring call follows, yet
    // PathSchemas already points at it. So the schema folder is chosen when the path is read.
    QFile xsd(DataRoot::path("Schemas/NFe/nfe_v4.00.xsd"));
    ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
    xsd.close();
    EXPECT_EQ(QDir::cleanPath(nfe.Configuracoes().Arquivos().PathSchemas()), DataRoot::path("Schemas/NFe"));
    // The DANFE is a local object; detaching it keeps the engine from pointing at it once the test
    // returns.
    nfe.setDANFE(nullptr);
}

// NFE_AMBIENTE "1" is homologation, "0" production; empty and any other value are no environment:
// the engine then refuses every request with the message naming the setting, never a default.
TEST_F(SetCertificados, TheEnvironmentSetting)
{
    montarLoja();
    struct Caso
    {
        const char* valor;
        std::optional<TFisTipoAmbiente> ambiente;
    };
    // " 1 " gives homologation, so the value is trimmed before it is compared. "x" and "" leave
    // the environment undefined rather than defaulting to either one.
    const Caso casos[] = {
        {"1", TFisTipoAmbiente::taHomologacao}, {"", std::nullopt},
        {"0", TFisTipoAmbiente::taProducao},    {"x", std::nullopt},
        {" 1 ", TFisTipoAmbiente::taHomologacao},
    };
    // A copy of the active company's data, changed for each case and applied through Configurar
    // without writing to the database.
    TDadosEmpresa dados = empresa.DadosEmpresa();
    for (const Caso& c : casos) {
        dados.NFE_AMBIENTE = QString::fromLatin1(c.valor);
        modulo().Configurar(dados);
        const TWebServicesConf& ws = modulo().FisNFe1().Configuracoes().WebServices();
        // The input value is streamed so that a failure names the case that broke.
        EXPECT_EQ(ws.AmbienteDefinido(), c.ambiente.has_value()) << c.valor;
        if (c.ambiente)
            EXPECT_EQ(ws.Ambiente(), *c.ambiente) << c.valor;
        else
            EXPECT_EQ(ws.MotivoSemAmbiente(), TConfiguracaoFiscal::MensagemSemAmbiente()) << c.valor;
    }
}

// The certificate loads from each stored form of its password; an unknown SSL kind is refused
// by name; neither password reaches an exception, a message, the log or a file of the data root.
TEST_F(SetCertificados, TheCertificateLoadsAndItsPasswordStaysSecret)
{
    montarLoja();
    TFisNFe& nfe = modulo().FisNFe1();
    const QString senha = senhaPfx();
    struct Caso
    {
        const char* forma;
        QString arquivo;
        QString guardada;
    };
    const QString acentuada = QString::fromUtf8(TestPki::SENHA_ACENTUADA);
    // Four stored forms: a TSegredos secret, the Criptografar cipher with the "cifra:" prefix, the
    // same cipher without a prefix, and an accented password that opens its own PFX.
    const Caso casos[] = {
        {"cifra:gcm", arquivoPfx(), TSegredos::GravarSegredo(senha)},
        {"cifra", arquivoPfx(), "cifra:" + TCriptografia::Criptografar(senha, QString())},
        {"sem prefixo", arquivoPfx(), TCriptografia::Criptografar(senha, QString())},
        {"acentuada", TestPki::instance().pfxSenhaAcentuada(), TSegredos::GravarSegredo(acentuada)},
    };
    TDadosEmpresa dados = empresa.DadosEmpresa();
    for (const Caso& c : casos) {
        dados.NFE_CERTIFICADO_LOCAL = c.arquivo;
        dados.NFE_CERTIFICADO_SENHA = c.guardada;
        modulo().Configurar(dados);
        // ASSERT ends the test at the first form that fails to load. The CNPJ read from the
        // certificate shows the right file was opened.
        ASSERT_NO_THROW(nfe.SSL().CarregarCertificado()) << c.forma;
        EXPECT_EQ(nfe.SSL().CertCNPJ(), QString::fromLatin1(TestPki::CNPJ)) << c.forma;
    }

    const QString errada = QStringLiteral("Errada-Secreta-0xC0FFEE");
    const QString correio = QStringLiteral("Correio-Secreto-0xBEEF");
    // A wrong PFX password, a mail password and an unknown SSL kind are written straight to the
    // row. The company is activated again after each update, so the module reads the new row.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_SENHA = :S, EMAIL_SENHA = :M, "
                            "NFE_SSL_TIPO = 'PKCS11' WHERE EMPRESA = 1"),
             {{"S", TSegredos::GravarSegredo(errada)}, {"M", TSegredos::GravarSegredo(correio)}});
    empresa.DefinirEmpresaAtiva(1);
    // Gathers every text the program produced: exception messages, presenter calls, the system,
    // message and log files, and each file under the data root. Each of the three secrets is then
    // searched for in all of them.
    QStringList textos;
    try {
        modulo().SetCertificados();
        ADD_FAILURE() << "an unknown SSL kind was accepted";
    } catch (const std::exception& e) {
        textos << QString::fromUtf8(e.what());
        // The refusal names the unknown kind and nothing else.
        EXPECT_EQ(textos.last(), QStringLiteral("Tipo de SSL não reconhecido: PKCS11"));
    }
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SSL_TIPO = 'OPENSSL' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    modulo().SetCertificados();
    // The mail component gets the mail password decrypted, yet it must still not appear in any of
    // the gathered texts.
    EXPECT_EQ(modulo().FisMail1().Password(), correio);
    try {
        nfe.SSL().CarregarCertificado();
        ADD_FAILURE() << "a wrong password loaded the certificate";
    } catch (const std::exception& e) {
        textos << QString::fromUtf8(e.what());
    }
    for (const RecordingPresenter::Call& c : tela.calls())
        textos << c.windowTitle << c.messageTitle << c.text;
    textos << linhasArquivoSistema() << linhasMensagens() << linhasLogSistema();
    QDirIterator arquivos(raiz.path(), QDir::Files, QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        QFile f(arquivos.next());
        // Files of 1 MiB or more, and files that cannot be opened, are left out of the search.
        if (f.size() < 1024 * 1024 && f.open(QIODevice::ReadOnly))
            textos << QString::fromUtf8(f.readAll());
    }
    for (const QString& t : textos) {
        // Only the first 200 characters of an offending text are printed, so a failure does not
        // dump a whole file.
        for (const QString& s : {senha, errada, correio})
            EXPECT_FALSE(t.contains(s)) << t.left(200).toStdString();
    }
}

} // namespace

namespace {

// After SetCertificados the engine speaks TLS with the shop's certificate to the simulated
// authority: the status of SP homologation's NF-e section, then an NFC-e (the engine is set for
// model 55) reaching the NFC-e authorisation section.
TEST_F(SetCertificados, TheConfiguredEngineReachesTheAuthorityOverTls)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    montarLoja();
    TAmbienteDocumentosNFeTeste documentos;
    // The simulated authority answers through the fixture's scripted server, which records each
    // request with the section and CNPJ it arrived with.
    TAutoridadeSimulada autoridade(sefaz());
    modulo().SetCertificados();
    TFisNFe& nfe = modulo().FisNFe1();
    // A manual -03:00 zone fixes the time zone used to date the document below.
    nfe.Configuracoes().WebServices().setTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});

    nfe.WebServices().StatusServico().Executar();
    EXPECT_EQ(nfe.WebServices().StatusServico().cStat, 107);
    // The last status request shows which section the engine chose and which CNPJ the authority
    // saw.
    const ScriptedSefaz::Pedido status = sefaz().pedidos(QStringLiteral("NfeStatusServico")).last();
    EXPECT_EQ(status.secao, QStringLiteral("NFe_SP_H"));
    EXPECT_EQ(status.cnpj, QString::fromLatin1(TestPki::CNPJ));

    // This CSC id and value match what is registered with the simulated authority further down.
    nfe.Configuracoes().Geral().setIdCSC(QStringLiteral("1"));
    nfe.Configuracoes().Geral().setCSC(QString::fromLatin1(CSC));
    NotaFiscal& nota = nfe.NotasFiscais().Add();
    PreencherNFCeSimples(nota.NFe());
    ExigenciasDaAutoridade(nota.NFe());
    nota.NFe().Emit.CNPJCPF = QString::fromLatin1(TestPki::CNPJ);
    nota.NFe().Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    nota.NFe().Ide.nNF = 1;
    nota.NFe().Ide.cUF = 35; // the shop is in SP
    // Dated as the program dates a document: now, in the engine's time zone.
    nota.NFe().Ide.dEmi = AgoraNoFusoHorario(nfe.Configuracoes().WebServices().TimeZoneConf(), QStringLiteral("SP"));
    autoridade.registrarCsc(QString::fromLatin1(TestPki::CNPJ), 1, QString::fromLatin1(CSC));
    QString falha;
    try {
        // The exception is caught and kept as text, so a failed send shows its message and the
        // checks below still run.
        EXPECT_TRUE(nfe.Enviar(1, false, true));
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
    const QList<ScriptedSefaz::Pedido> lotes = sefaz().pedidos(QStringLiteral("NfeAutorizacao"));
    ASSERT_EQ(lotes.size(), 1);
    // The engine is configured for model 55, yet the NFC-e reaches the NFC-e section, so the
    // section follows the document's model.
    EXPECT_EQ(lotes.first().secao, QStringLiteral("NFCe_SP_H"));
    // The authority keeps each document under nota.NumID(). The model and status are checked on
    // that stored copy.
    const std::optional<TAutoridadeSimulada::TDocumento> doc = autoridade.documento(nota.NumID());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->modelo, 65);
    EXPECT_EQ(doc->cStat, 100);
}

// The data root's CA file ("Certificados/AC.pem") is trusted besides the engine's own CA file and
// the system store: neither shadows the other, and a file of another CA trusts nothing more.
TEST_F(SetCertificados, NFCeBalcaoRealTheDataRootCaIsTrustedBesidesTheEnginesOwn)
{
    montarLoja();
    TAutoridadeSimulada autoridade(sefaz());
    const QString nossa = TestPki::instance().caPem();
    const QString outra = TestPki::instance().caNaoConfiavelPem();
    const QString arquivo = DataRoot::path(QStringLiteral("Certificados/AC.pem"));
    ASSERT_TRUE(QDir().mkpath(DataRoot::path(QStringLiteral("Certificados"))));
    // Each case sets the engine's CA file and, optionally, the data-root file. The request fails
    // only when neither one holds the shop's CA.
    const struct
    {
        const char* nome;
        QString doMotor;    // the engine's ArquivoCA before the set-up
        QString daRaiz;     // copied to the data root's file; empty: no file
        bool alcanca;
    } casos[] = {
        {"the engine's CA, another in the data root", nossa, outra, true},
        {"another in the engine, the CA in the data root", outra, nossa, true},
        {"only the data root's", QString(), nossa, true},
        {"no data root file", nossa, QString(), true},
        {"another CA in both", outra, outra, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Removed before every case, so a copy left by an earlier case cannot count for this one.
        QFile::remove(arquivo);
        if (!caso.daRaiz.isEmpty())
            ASSERT_TRUE(QFile::copy(caso.daRaiz, arquivo));
        TFisNFe& nfe = modulo().FisNFe1();
        nfe.Configuracoes().WebServices().setArquivoCA(caso.doMotor);
        modulo().SetCertificados();
        // SetCertificados leaves the engine's own CA file as it was. It adds the data-root file as
        // a separate extra CA, which is empty when there is no file.
        EXPECT_EQ(nfe.Configuracoes().WebServices().ArquivoCA(), caso.doMotor);
        EXPECT_EQ(nfe.Configuracoes().WebServices().ArquivoCAAdicional(),
                  caso.daRaiz.isEmpty() ? QString() : arquivo);
        // The SSL layer gets the same extra CA path that the configuration reports.
        EXPECT_EQ(nfe.SSL().ArquivoCAAdicional(), nfe.Configuracoes().WebServices().ArquivoCAAdicional());
        bool alcancou = false;
        try {
            nfe.WebServices().StatusServico().Executar();
            alcancou = nfe.WebServices().StatusServico().cStat == 107;
        } catch (const std::exception& e) {
            // An exception means the authority was not reached, which only the last case allows.
            EXPECT_FALSE(caso.alcanca) << e.what();
        }
        EXPECT_EQ(alcancou, caso.alcanca);
    }
    // Removed so that no other test finds a CA file in the data root.
    QFile::remove(arquivo);
}

} // namespace
