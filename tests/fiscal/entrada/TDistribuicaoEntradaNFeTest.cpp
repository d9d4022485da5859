// Supplier invoices fetched through the DF-e distribution on the fiscal test shop, against the
// scripted authority over TLS: a batch by last NSU imports its full NF-e and logs the rest, the
// NSU is stored only after the batch (a failing import stores none, a refused document is
// skipped), and one document by its key after the user's yes.

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include "admin/configuracao/TFrmConfigEmpresaLogica.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TDistribuicaoEntradaNFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/DistribuicaoDFeTeste.h"
#include "tests/support/TLojaFiscalTeste.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
const QString SERVICO = QStringLiteral("NFeDistribuicaoDFe");

class DistribuicaoEntrada : public TLojaFiscalTeste
{
public:
    static void SetUpTestSuite()
    {
        RegistrarConversoresEventoNFe();
        // Signed once, before any test sets the clock.
        (void)ProcNFeTeste();
        (void)ProcEventoNFeTeste();
        (void)compra();
        (void)transportada();
        (void)doProdutor();
        (void)deOutroMes();
        (void)cancelamentoDoFornecedor();
    }
    // A supplier's invoice addressed to the shop, as the service hands it out.
    static TCompraNFeTeste dadosCompra()
    {
        TCompraNFeTeste c;
        c.nNF = 901;
        c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
        return c;
    }
    static const QByteArray& compra()
    {
        static const QByteArray xml = CompraNFeTeste(dadosCompra());
        return xml;
    }
    static QString chaveCompra() { return ChaveCompraTeste(dadosCompra()); }
    // An invoice of the same supplier to another company, carried by the shop.
    static TCompraNFeTeste dadosTransportada()
    {
        TCompraNFeTeste c;
        c.nNF = 902;
        c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
        c.CNPJDestinatario = QStringLiteral("45678901000175");
        c.CNPJTransportadora = QString::fromLatin1(TestPki::CNPJ);
        return c;
    }
    static const QByteArray& transportada()
    {
        static const QByteArray xml = CompraNFeTeste(dadosTransportada());
        return xml;
    }

    // An invoice of a rural producer, who issues under his CPF with his e-CPF.
    static TCompraNFeTeste dadosProdutor()
    {
        TCompraNFeTeste c;
        c.nNF = 903;
        c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
        c.CNPJEmitente = QString::fromLatin1(TestPki::CPF);
        c.xNomeEmitente = QStringLiteral("JOSE DA SILVA PRODUTOR RURAL");
        c.Assinante = TestPki::Titular::ECpf;
        return c;
    }
    static const QByteArray& doProdutor()
    {
        static const QByteArray xml = CompraNFeTeste(dadosProdutor());
        return xml;
    }
    // An invoice whose key was made in March and issued on the first of April.
    static TCompraNFeTeste dadosOutroMes()
    {
        TCompraNFeTeste c;
        c.nNF = 904;
        c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
        c.dhEmi = QStringLiteral("2026-04-01T08:00:00-03:00");
        return c;
    }
    static const QByteArray& deOutroMes()
    {
        static const QByteArray xml = CompraNFeTeste(dadosOutroMes());
        return xml;
    }
    // The supplier's cancellation of the shop's purchase 901, received by the distribution.
    static const QByteArray& cancelamentoDoFornecedor()
    {
        static const QByteArray xml =
            ProcCancelamentoNFeTeste(chaveCompra(), QString::fromLatin1(TestPki::CNPJ_FORNECEDOR));
        return xml;
    }

protected:
    void SetUp() override
    {
        montarLoja();
        modulo().SetCertificados();
        (void)sefaz();
        TDistribuicaoEntradaNFe::ConfigurarDownload(modulo().FisNFe1());
        dist = std::make_unique<TDistribuicaoEntradaNFe>(dm.DBConexao, modulo().FisNFe1());
        dist->Log = [this](const QString& l) { log << l; };
        dist->Mensagem = [this](const QString& t, const QString&) { mensagens << t; };
        dist->Confirmar = [this](const QString&) { return sim; };
    }
    void responder(const QString& xml)
    {
        sefaz().enfileirar(SERVICO, Resposta::documento(xml.toUtf8(), "nfeDistDFeInteresseResult"));
    }
    static QString lote(int cStat, const char* ult, const char* max, const QList<TDocZipTeste>& docs)
    {
        return RetDistDFeIntTeste(cStat, cStat == 137 ? QStringLiteral("Nenhum documento localizado")
                                                      : QStringLiteral("Documento(s) localizado(s)"),
                                  QString::fromLatin1(ult), QString::fromLatin1(max), docs);
    }
    static TDocZipTeste procNFe(const char* nsu, const QByteArray& xml = compra())
    {
        return {QString::fromLatin1(nsu), QStringLiteral("procNFe_v4.00.xsd"), DocZipTeste(xml)};
    }
    QString ultNSU() { return valor(QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")); }
    int compras() { return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")); }

    std::unique_ptr<TDistribuicaoEntradaNFe> dist;
    QStringList log;
    QStringList mensagens;
    bool sim = true;
};

// A 138 batch: the full NF-e becomes a purchase, the summaries and the event are logged in their
// formats, and the NSU is stored afterwards; the same invoice again is a duplicate that does not
// stop the batch; 137 stores the NSU with its advice.
TEST_F(DistribuicaoEntrada, ByLastNsuImportsTheFullInvoiceAndLogsTheRest)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = NULL WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    responder(lote(138, "9", "9",
                   {{QStringLiteral("6"), QStringLiteral("resNFe_v1.01.xsd"), DocZipTeste(ResNFeTeste())},
                    procNFe("7"),
                    {QStringLiteral("8"), QStringLiteral("resEvento_v1.01.xsd"), DocZipTeste(ResEventoTeste())},
                    {QStringLiteral("9"), QStringLiteral("procEventoNFe_v1.00.xsd"), DocZipTeste(ProcEventoNFeTeste())}}));
    dist->DistrDFePorUltNSU();
    const QByteArray pedido = sefaz().pedidos(SERVICO).last().mensagem;
    EXPECT_TRUE(pedido.contains("<ultNSU>000000000000000</ultNSU>")) << pedido.constData();
    EXPECT_EQ(compras(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), chaveCompra());
    EXPECT_EQ(ultNSU(), QStringLiteral("9"));
    EXPECT_TRUE(log.contains(QStringLiteral("Atenção...: Este é o último lote de registros disponíveis para distribuição.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Atenção...: Aguarde 1 hora para a próxima consulta.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Qtde Documentos Retornados: 4")));
    EXPECT_TRUE(log.contains(QStringLiteral("1 NSU: 000000000000006 (Resumo Nota) Chave: ") + ChaveResumoTeste()))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("3 NSU: 000000000000008 (Resumo Evento) Chave: ") + ChaveResumoTeste()));
    EXPECT_TRUE(log.contains(QStringLiteral("4 NSU: 000000000000009 (Evento Completo) ID: ") + IdProcEventoNFeTeste()));
    EXPECT_TRUE(log.contains(QStringLiteral("Transação confirmada com sucesso")));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(u'|').toStdString();
    // The downloaded file lies where the import looked for it.
    const QString chave = chaveCompra();
    ConferirDocumentoSalvo(raiz.file(QStringLiteral("ENTRADA/") + chave.mid(6, 14) + QStringLiteral("/20") + chave.mid(2, 2)
                                     + u'/' + chave.mid(4, 2) + u'/' + chave + QStringLiteral("-nfe.xml")),
                           QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"), modulo().FisNFe1().SSL());

    // The NSU is stored as the reply gives it.
    // The same invoice again, more batches waiting: a warning, the batch goes on, the NSU moves.
    log.clear();
    responder(lote(138, "12", "20", {procNFe("12")}));
    dist->DistrDFePorUltNSU();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(TDistribuicaoEntradaNFe::MsgJaImportada)});
    EXPECT_EQ(compras(), 1);
    EXPECT_EQ(ultNSU(), QStringLiteral("12"));
    EXPECT_FALSE(log.contains(QStringLiteral("Atenção...: Aguarde 1 hora para a próxima consulta.")));

    log.clear();
    responder(lote(137, "20", "20", {}));
    dist->DistrDFePorUltNSU();
    EXPECT_TRUE(log.contains(QStringLiteral("Atenção...: Não existem mais registros disponíveis.")));
    EXPECT_EQ(ultNSU(), QStringLiteral("20"));
}

// A forged document is skipped with its NSU and key in the log and the NSU stored; an import that
// fails while writing stores nothing, and the next query takes the batch again; an outage stores
// nothing.
TEST_F(DistribuicaoEntrada, OnlyWhatWasStoredMovesTheNsu)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000005' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    QByteArray forjado = compra();
    const qsizetype vnf = forjado.indexOf("<vNF>");
    ASSERT_GT(vnf, 0);
    forjado[vnf + 5] = forjado[vnf + 5] == '9' ? '8' : '9';
    responder(lote(138, "7", "7", {procNFe("6", forjado)}));
    dist->DistrDFePorUltNSU();
    EXPECT_EQ(compras(), 0);
    EXPECT_EQ(ultNSU(), QStringLiteral("7"));
    bool registrado = false;
    for (const QString& l : log)
        registrado = registrado || l.startsWith(QStringLiteral("1 NSU: 000000000000006 (Nota Completa) Chave: ")
                                                + chaveCompra() + QStringLiteral(" não importada: Assinatura"));
    EXPECT_TRUE(registrado) << log.join(u'\n').toStdString();

    // Another attachment holds the company's import lock past the lock timeout.
    executar(QStringLiteral("DELETE FROM COMPRAS"));
    executar(QStringLiteral("UPDATE OR INSERT INTO COMPRAS_ENTRADA_VEZ (EMPRESA) VALUES (1) MATCHING (EMPRESA)"));
    {
        Connection outra;
        outra.open(banco.banco().params());
        Transaction segura(outra);
        segura.start();
        Query trava(outra, QStringLiteral("UPDATE COMPRAS_ENTRADA_VEZ SET EMPRESA = EMPRESA WHERE EMPRESA = 1"));
        trava.setTransaction(&segura);
        trava.execute();
        responder(lote(138, "9", "9", {procNFe("8")}));
        EXPECT_THROW(dist->DistrDFePorUltNSU(), std::exception);
        EXPECT_EQ(compras(), 0);
        segura.rollback();
        outra.close();
    }
    EXPECT_EQ(ultNSU(), QStringLiteral("7"));
    responder(lote(138, "9", "9", {procNFe("8")}));
    dist->DistrDFePorUltNSU();
    EXPECT_TRUE(sefaz().pedidos(SERVICO).last().mensagem.contains("<ultNSU>000000000000007</ultNSU>"));
    EXPECT_EQ(compras(), 1);
    EXPECT_EQ(ultNSU(), QStringLiteral("9"));

    sefaz().enfileirar(SERVICO, Resposta::http(503, "Servico indisponivel"));
    EXPECT_THROW(dist->DistrDFePorUltNSU(), std::exception);
    EXPECT_EQ(ultNSU(), QStringLiteral("9"));
    // A batch that cannot be read whole imports nothing and stores nothing.
    executar(QStringLiteral("DELETE FROM FIN_CTAPAGAR"));
    executar(QStringLiteral("DELETE FROM COMPRAS"));
    const TDocZipDanificadoTeste danificado = DocZipsDanificadosTeste(QStringLiteral("000000000000011")).first();
    responder(lote(138, "11", "11", {procNFe("10"), {QStringLiteral("11"), danificado.schema, danificado.conteudo()}}));
    EXPECT_THROW(dist->DistrDFePorUltNSU(), std::exception);
    EXPECT_EQ(compras(), 0);
    EXPECT_EQ(ultNSU(), QStringLiteral("9"));
}

// A batch whose documents, each within its own limit, inflate together beyond the batch's limit
// is refused before any of them is inflated past it: no purchase, no file, no NSU stored, and
// the reason in the failure. A batch just under it goes through.
TEST_F(DistribuicaoEntrada, MorteEEntradaHostil_LoteAcimaDoTetoDescompactadoNaoGravaNada)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000005' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    // A real summary carrying 15 MB of comments (one megabyte each, below the parser's limit on
    // a single text): five of them pass 64 MB.
    const QByteArray enchimento = ("<!--" + QByteArray(1024 * 1024, 'x') + "-->").repeated(15);
    QByteArray resumo = ResNFeTeste();
    resumo.insert(resumo.indexOf("<chNFe>"), enchimento);
    const TDocZipTeste grande{QStringLiteral("7"), QStringLiteral("resNFe_v1.01.xsd"), DocZipTeste(resumo)};
    QList<TDocZipTeste> docs{procNFe("6")};
    for (int i = 0; i < 5; ++i)
        docs << grande;
    responder(lote(138, "12", "12", docs));
    try {
        dist->DistrDFePorUltNSU();
        ADD_FAILURE() << "o lote foi aceito";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("mais de 64 MB descompactados"))) << e.what();
    }
    EXPECT_EQ(compras(), 0);
    EXPECT_EQ(ultNSU(), QStringLiteral("000000000000005"));
    QStringList salvos;
    for (QDirIterator it(raiz.path(), {QStringLiteral("*-nfe.xml"), QStringLiteral("*-resNFe.xml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        salvos << it.next();
    EXPECT_TRUE(salvos.isEmpty()) << salvos.join(u' ').toStdString();

    // Four of them (60 MB) and the invoice are a batch like any other.
    docs.removeLast();
    responder(lote(138, "12", "12", docs));
    dist->DistrDFePorUltNSU();
    EXPECT_EQ(compras(), 1);
    EXPECT_EQ(ultNSU(), QStringLiteral("12"));
}

// The NSU is the company's row's, never the copy this terminal read at login, and it never goes
// back: a terminal logged in before another stored 30 asks from 30, and a reply of an older batch
// (24) leaves 30. A batch bringing invoices already imported tells it once, at its end. A
// supplier's cancellation of a purchase already posted marks it and names "Estornar"; its posting
// was refused had it come first.
TEST_F(DistribuicaoEntrada, CompraComoNotaNsuFromTheRowOnlyForwardDuplicatesOnceAndCancellations)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000005' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    // Another terminal stored 30 since this one logged in.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000030' WHERE EMPRESA = 1"));
    responder(lote(138, "24", "24", {procNFe("21")}));
    dist->DistrDFePorUltNSU();
    EXPECT_TRUE(sefaz().pedidos(SERVICO).last().mensagem.contains("<ultNSU>000000000000030</ultNSU>"));
    EXPECT_EQ(ultNSU(), QStringLiteral("000000000000030"));
    EXPECT_EQ(compras(), 1);
    EXPECT_EQ(TDistribuicaoEntradaNFe::AvancarUltNSU(dm.DBConexao, 1, QStringLiteral("000000000000031")), true);
    EXPECT_EQ(TDistribuicaoEntradaNFe::AvancarUltNSU(dm.DBConexao, 1, QStringLiteral("000000000000029")), false);
    EXPECT_EQ(ultNSU(), QStringLiteral("000000000000031"));

    // The same invoice in a batch twice: one message.
    mensagens.clear();
    responder(lote(138, "33", "33", {procNFe("32"), procNFe("33")}));
    dist->DistrDFePorUltNSU();
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join(u'|').toStdString();
    EXPECT_TRUE(mensagens.first().startsWith(QStringLiteral("2 notas fiscais deste lote já foram importadas")))
        << mensagens.first().toStdString();
    EXPECT_EQ(ultNSU(), QStringLiteral("33"));

    // Another terminal holds the company's row past the lock's wait: the NSU cannot be stored, so
    // the query stops with the failure and the NSU stays; the next query asks for the same batch.
    {
        Connection outra;
        outra.open(banco.banco().params());
        Transaction segura(outra);
        segura.start();
        Query trava(outra, QStringLiteral("UPDATE CONFIG_EMPRESAS SET RAZAO_SOCIAL = RAZAO_SOCIAL WHERE EMPRESA = 1"));
        trava.setTransaction(&segura);
        trava.execute();
        responder(lote(138, "35", "35",
                       {{QStringLiteral("35"), QStringLiteral("resNFe_v1.01.xsd"), DocZipTeste(ResNFeTeste())}}));
        // The stop names the NSU it could not store and the lock that held it.
        QString falha;
        try {
            dist->DistrDFePorUltNSU();
        } catch (const InvalidOperationError& e) {
            falha = e.mensagem();
        }
        EXPECT_TRUE(falha.startsWith(QStringLiteral("A consulta parou ao gravar o último NSU 35: "))) << falha.toStdString();
        EXPECT_TRUE(falha.contains(QStringLiteral("em uso em outro terminal"))) << falha.toStdString();
        EXPECT_EQ(ultNSU(), QStringLiteral("33"));
        segura.rollback();
    }
    responder(lote(138, "35", "35", {{QStringLiteral("35"), QStringLiteral("resNFe_v1.01.xsd"), DocZipTeste(ResNFeTeste())}}));
    dist->DistrDFePorUltNSU();
    EXPECT_TRUE(sefaz().pedidos(SERVICO).last().mensagem.contains("<ultNSU>000000000000033</ultNSU>"));
    EXPECT_EQ(ultNSU(), QStringLiteral("35"));

    // Posted, then cancelled by the supplier: marked, listed, and the user told to reverse it.
    const int codigo = valorInteiro(QStringLiteral("SELECT CODIGO FROM COMPRAS"));
    const int produto = valorInteiro(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO) VALUES (1, "
                                                    "'CAFE', 'CAFE') RETURNING CODIGO"));
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produto}, {"C", codigo}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Gravar(codigo).Ok);
    ASSERT_TRUE(baixa.Confirmar(codigo).Ok);
    mensagens.clear();
    responder(lote(138, "34", "34",
                   {{QStringLiteral("34"), QStringLiteral("procEventoNFe_v1.00.xsd"), DocZipTeste(cancelamentoDoFornecedor())}}));
    dist->DistrDFePorUltNSU();
    EXPECT_EQ(mensagens, QStringList{TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("901"), chaveCompra(), true)});
    EXPECT_TRUE(mensagens.first().contains(QStringLiteral("\"Estornar\"")));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM VIEW_COMPRAS WHERE CODIGO = :C"), {{"C", codigo}}),
              QStringLiteral("SIM"));
    // Reversed by the key it names, it is never posted again.
    ASSERT_TRUE(baixa.Estornar(codigo).Ok);
    const TResultadoBaixa outra = baixa.Confirmar(codigo);
    EXPECT_FALSE(outra.Ok);
    EXPECT_EQ(valor(QStringLiteral("SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO = :C"), {{"C", codigo}}), QStringLiteral("NAO"));
}

// By key: a key of the wrong length or check digit asks nothing; a summary gives both messages;
// the full document is confirmed, saved, loaded back and imported; a no imports nothing. The
// save folder comes back and the request files go.
TEST_F(DistribuicaoEntrada, ByKeyChecksConfirmsSavesAndImports)
{
    const QString chave = chaveCompra();
    QString digitoErrado = chave;
    digitoErrado[43] = QChar(u'0' + (chave.at(43).digitValue() + 1) % 10);
    for (const QString& k : {chave.left(43), chave + u'1', digitoErrado}) {
        mensagens.clear();
        dist->DistrDFePorChave(k);
        EXPECT_EQ(mensagens, QStringList{k.size() == 44 ? QString::fromUtf8(TDistribuicaoEntradaNFe::MsgChaveInvalida)
                                                        : QString::fromUtf8(TDistribuicaoEntradaNFe::MsgChaveTamanho)});
    }
    EXPECT_TRUE(sefaz().pedidos(SERVICO).isEmpty());
    const QString salvar = modulo().FisNFe1().Configuracoes().Arquivos().PathSalvar();

    mensagens.clear();
    responder(lote(138, "3", "3", {{QStringLiteral("3"), QStringLiteral("resNFe_v1.01.xsd"), DocZipTeste(ResNFeTeste())}}));
    dist->DistrDFePorChave(chave);
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens.at(0).startsWith(QStringLiteral("Apenas resumo da NFe localizado!")));
    EXPECT_EQ(mensagens.at(1), QString::fromUtf8(TDistribuicaoEntradaNFe::MsgSemXmlCompleto));

    mensagens.clear();
    sim = false;
    responder(lote(138, "3", "3", {procNFe("3")}));
    dist->DistrDFePorChave(chave);
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Importação cancelada.")});
    EXPECT_EQ(compras(), 0);

    mensagens.clear();
    sim = true;
    responder(lote(138, "3", "3", {procNFe("3")}));
    dist->DistrDFePorChave(QStringLiteral(" ") + chave + u' ');
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("XML importado com sucesso!")});
    EXPECT_EQ(compras(), 1);
    const QString salvo = raiz.file(QStringLiteral("ENTRADA/") + chave.mid(6, 14) + QStringLiteral("/20") + chave.mid(2, 2)
                                    + u'/' + chave.mid(4, 2) + u'/' + chave + QStringLiteral("-nfe.xml"));
    QFile f(salvo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), compra());
    // Valid against the official schema, signature verified by xmlsec1 and by the engine.
    ConferirDocumentoSalvo(salvo, QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"), modulo().FisNFe1().SSL());
    EXPECT_EQ(modulo().FisNFe1().Configuracoes().Arquivos().PathSalvar(), salvar);
    EXPECT_TRUE(QDir(TDistribuicaoEntradaNFe::PastaTemporaria()).entryList(QDir::Files).isEmpty());
    // The query by key stores no NSU.
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(NFE_ULTNSU, '') FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QString());
}

// Every document of a batch is kept where the import reads it, whatever the emitter and the
// month: an NF-e of a CPF emitter, one whose key names another month than its issue date and a
// supplier's cancellation (an event, kept as its procEventoNFe found by its key) are all
// imported or kept, the NSU is stored, and the next query asks after it and fetches nothing again.
TEST_F(DistribuicaoEntrada, XmlGuardadoEveryDocumentOfTheBatchIsFoundWhereItWasFiled)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000020' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    responder(lote(138, "24", "24",
                   {procNFe("21", doProdutor()), procNFe("22", deOutroMes()), procNFe("23"),
                    {QStringLiteral("24"), QStringLiteral("procEventoNFe_v1.00.xsd"), DocZipTeste(cancelamentoDoFornecedor())}}));
    dist->DistrDFePorUltNSU();
    // The supplier's cancellation marks its purchase and is told, naming the key that removes it.
    EXPECT_EQ(mensagens, QStringList{TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("901"), chaveCompra(), false)});
    QStringList chaves;
    Query q(dm.DBConexao, QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS ORDER BY CHAVE_NFE"));
    for (q.open(); !q.eof(); q.next())
        chaves << q.field(0).asString();
    QStringList esperadas{ChaveCompraTeste(dadosProdutor()), ChaveCompraTeste(dadosOutroMes()), chaveCompra()};
    esperadas.sort();
    EXPECT_EQ(chaves, esperadas) << log.join(u'\n').toStdString();
    EXPECT_EQ(ultNSU(), QStringLiteral("24"));
    // The supplier's cancellation, found by the invoice's key under the received documents.
    const QStringList eventos =
        ArquivosDaChave(TImportacaoNFeEntrada::PastaEntrada(), chaveCompra(), QStringLiteral("-procEventoNFe.xml"));
    ASSERT_EQ(eventos.size(), 1) << log.join(u'\n').toStdString();
    QFile evento(eventos.first());
    ASSERT_TRUE(evento.open(QIODevice::ReadOnly));
    const QByteArray texto = evento.readAll();
    EXPECT_TRUE(texto.contains("<tpEvento>110111</tpEvento>"));
    EXPECT_TRUE(texto.contains("<nProt>135260000000777</nProt>"));

    // The next query asks after the stored NSU and finds nothing more.
    log.clear();
    responder(lote(137, "24", "24", {}));
    dist->DistrDFePorUltNSU();
    EXPECT_TRUE(sefaz().pedidos(SERVICO).last().mensagem.contains("<ultNSU>000000000000024</ultNSU>"));
    EXPECT_EQ(compras(), 3);
    EXPECT_EQ(ultNSU(), QStringLiteral("24"));
    EXPECT_TRUE(log.contains(QStringLiteral("Atenção...: Não existem mais registros disponíveis.")));
}

// A company made with "Cadastrar Empresa" from one that has received documents starts its own
// distribution: its first query asks from NSU 0, and the other company's NSU stays its own.
TEST_F(DistribuicaoEntrada, XmlGuardadoACopiedCompanyStartsItsOwnDistribution)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_ULTNSU = '000000000000345' WHERE EMPRESA = 1"));
    // The shop's rows were written with their numbers: new companies are numbered after them.
    executar(QStringLiteral("ALTER TABLE CONFIG_EMPRESAS ALTER EMPRESA RESTART WITH 50"));
    inserirUsuario(9, QStringLiteral("CHEFE"), QStringLiteral("ADMIN"), 1);
    usuario.EncerrarSessao();
    usuario.IniciarSessao(9, QStringLiteral("CHEFE"), QStringLiteral("chefe"));
    empresa.DefinirEmpresaAtiva(1);
    int nova = 0;
    {
        TFrmConfigEmpresaLogica configuracao(dm.DBConexao);
        configuracao.Abrir(1);
        tela.answer(true);
        nova = configuracao.CadastrarEmpresa();
    }
    QStringList vistas;
    for (const auto& m : tela.messages())
        vistas << m.text;
    ASSERT_GT(nova, 1) << vistas.join(u'|').toStdString();
    empresa.DefinirEmpresaAtiva(nova);
    responder(lote(137, "0", "0", {}));
    dist->DistrDFePorUltNSU();
    EXPECT_TRUE(sefaz().pedidos(SERVICO).last().mensagem.contains("<ultNSU>000000000000000</ultNSU>"))
        << sefaz().pedidos(SERVICO).last().mensagem.constData();
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = :E"), {{"E", nova}}),
              QStringLiteral("0"));
    EXPECT_EQ(ultNSU(), QStringLiteral("000000000000345"));
}

class EstadosFiscaisDistribuicao : public DistribuicaoEntrada
{
};

// A batch holding a purchase of the shop, an invoice in which the shop is only the carrier and a
// summary: only the purchase is posted; the carried invoice is saved where the engine keeps the
// batch's documents and logged, not posted; the summary is logged.
TEST_F(EstadosFiscaisDistribuicao, OnlyThePurchaseIsPosted)
{
    responder(lote(138, "3", "3",
                   {procNFe("1"), procNFe("2", transportada()),
                    {QStringLiteral("3"), QStringLiteral("resNFe_v1.01.xsd"), DocZipTeste(ResNFeTeste())}}));
    dist->DistrDFePorUltNSU();
    EXPECT_EQ(compras(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS")), chaveCompra());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")),
              valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = (SELECT CODIGO FROM COMPRAS)")));
    const QString carregada = ChaveCompraTeste(dadosTransportada());
    bool registrada = false;
    for (const QString& l : log)
        registrada = registrada
                     || (l.startsWith(QStringLiteral("2 NSU: 000000000000002 (Nota Completa) Chave: ") + carregada)
                         && l.contains(QStringLiteral("a empresa é o transportador")));
    EXPECT_TRUE(registrada) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("3 NSU: 000000000000003 (Resumo Nota) Chave: ") + ChaveResumoTeste()));
    const QString salvo = raiz.file(QStringLiteral("ENTRADA/") + carregada.mid(6, 14) + QStringLiteral("/20")
                                    + carregada.mid(2, 2) + u'/' + carregada.mid(4, 2) + u'/' + carregada
                                    + QStringLiteral("-nfe.xml"));
    EXPECT_TRUE(QFile::exists(salvo)) << salvo.toStdString();
    EXPECT_EQ(ultNSU(), QStringLiteral("3"));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(u'|').toStdString();
}

} // namespace
