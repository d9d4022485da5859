// The NFC-e lists' cancellation against the simulated authority over TLS: an NFC-e authorised
// there, saved as the sale's XML, then cancelled from the office's and the counter's list.

#include <stdexcept>

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "core/TSistemaMensagens.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/nfce/TSituacaoNFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TLojaFiscalTeste.h"
#include "tests/support/TestPki.h"

namespace {

// Fixture for the NFC-e list operations. Its helpers share the fixture's data root `raiz`, the
// message presenter `tela` and the fiscal module. They build an authorised sale, point the
// company's mail at a local server, and reduce a sale's rows to one comparable string. They also
// count the authority's cancellations and strip the user prefix from the recorded messages.
class OperacoesNFCe : public TLojaFiscalTeste
{
protected:
    // A document written under the data root, for the tools that read files.
    QString gravar(const QString& nome, const QString& xml)
    {
        // The file goes straight into the data root. Opening with WriteOnly truncates, so a second
        // call with the same name replaces the earlier contents.
        const QString arquivo = QDir(raiz.path()).filePath(nome);
        QFile f(arquivo);
        // Recorded with EXPECT, not ASSERT, so the path is still returned and the caller goes on
        // to report its own failure on the missing contents.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
        // `f` is closed by its destructor when the function returns, so the bytes are on disk
        // before the caller hands the path to a tool.
        f.write(xml.toUtf8());
        return arquivo;
    }
    // An NFC-e of number `numero` authorised by the authority, saved under the data root; the
    // sale row that carries it (one item, one receivable); returns the sale's CODIGO.
    int vendaAutorizada(int numero)
    {
        // The module's single engine is shared by every call in the test, so its CSC settings are
        // set again each time rather than assumed.
        TFisNFe& nfe = modulo().FisNFe1();
        nfe.Configuracoes().Geral().setIdCSC(QStringLiteral("1"));
        nfe.Configuracoes().Geral().setCSC(QString::fromLatin1(CSC));
        // Cleared before Add so the send below carries this one note only and not a note left over
        // from an earlier call.
        nfe.NotasFiscais().Clear();
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        PreencherNFCeSimples(nota.NFe());
        ExigenciasDaAutoridade(nota.NFe());
        // The emitter's CNPJ is the one the test PKI carries, the same PKI that SetCertificados
        // loads in the tests.
        nota.NFe().Emit.CNPJCPF = QString::fromLatin1(TestPki::CNPJ);
        nota.NFe().Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        // The number given by the caller keeps each document apart: the tests use 41, 42, 71 and
        // 72, one per sale.
        nota.NFe().Ide.nNF = numero;
        nota.NFe().Ide.cUF = 35;
        // Checked with EXPECT so a failed authorisation still leaves a sale row behind; later
        // checks then report what went wrong.
        EXPECT_TRUE(nfe.Enviar(1, false, true));
        // The file is named after the note's key plus "-nfe.xml". GravarXML below takes the bare
        // name and the directory separately.
        const QString arquivo = QDir(raiz.path()).filePath(QStringLiteral("%1-nfe.xml").arg(nota.NumID()));
        EXPECT_TRUE(nota.GravarXML(QFileInfo(arquivo).fileName(), raiz.path()));
        // Key and protocol are copied before the Clear on the next lines, because Clear discards
        // the note that `nota` refers to.
        const QString chave = nota.NumID();
        const QString protocolo = nota.NFe().procNFe.nProt;
        nfe.NotasFiscais().Clear();
        // Product with 10 in stock; the sale's single item takes 2 of it.
        const int p = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
        const int v = inserirVenda();
        inserirItem(v, 1, p, {{"QUANTIDADE", moeda("2")}});
        // The row is moved straight to the authorised state: TRANSMITIDO, SIM, situation 100, with
        // the saved file, key and protocol. Right after this, estado() reads "0 mov, 1 rec,
        // SAIDA/TRANSMITIDO/100/0", as the refused sale 42 shows.
        SituacaoDeTeste::Levar(dm.DBConexao, v,
                               {{QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"), {}},
                                {QStringLiteral("MODELO"), QStringLiteral("65"), {}},
                                {QStringLiteral("SERIE"), QStringLiteral("1"), {}},
                                {QStringLiteral("NUMERO_NOTAFISCAL"), numero, {}},
                                {QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}},
                                {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM"), {}},
                                {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}},
                                {QStringLiteral("NFE_ARQUIVO"), arquivo, {}},
                                {QStringLiteral("NFE_CHAVEACESSO"), chave, {}},
                                {QStringLiteral("NFE_PROTOCOLOUSO"), protocolo, {}}});
        // The sale's one receivable, of value 10, is inserted inside comVendaAberta for this sale.
        // estado() counts it as "1 rec".
        comVendaAberta(v, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, VALOR) VALUES (1, :V, 10)"), {{"V", v}});
        });
        // Returns the sale's CODIGO, not the NFC-e number.
        return v;
    }
    // The shop's mail server is `correio` and the accountant gets the XML of every document.
    void correioDoContador(LocalSmtpServer& correio)
    {
        // These are the same user and password written into the company row below, so the
        // program's login matches what the server accepts.
        correio.setCredentials("nfe@loja.com.br", "segredo");
        // SSL is switched on to match the server's implicit TLS mode. The port is read from the
        // server object, so the configuration points at the running server.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = '127.0.0.1', EMAIL_SMTPPORTA = :P, "
                                "EMAIL_USUARIO = 'nfe@loja.com.br', EMAIL_SENHA = 'segredo', EMAIL_SSLTSL = 'SIM', "
                                "EMAIL_ENVIA_XML = 'SIM', EMAIL_ENVIA_XML_EMAIL = 'contador@escritorio.com.br' "
                                "WHERE EMPRESA = 1"),
                 {{"P", static_cast<int>(correio.port())}});
        // Company 1 is made active only after its row carries the new mail settings.
        empresa.DefinirEmpresaAtiva(1);
        // The mail component trusts the CA of the same test PKI the SMTP server was built from.
        modulo().FisMail1().setCaFile(TestPki::instance().caPem());
    }
    // The accountant got one e-mail more (of `antes`), carrying the key.
    static void paraOContador(const LocalSmtpServer& correio, qsizetype antes, const QString& chave)
    {
        // `antes` is the message count before the action, so exactly one new e-mail is required.
        // ASSERT keeps last() below from running on a short list.
        ASSERT_EQ(correio.messages().size(), antes + 1);
        EXPECT_EQ(correio.messages().last().rcptTo, QList<QByteArray>{"contador@escritorio.com.br"});
        EXPECT_TRUE(correio.messages().last().data.contains(chave.toUtf8()));
    }
    // Reduces a sale to "<stock movements> mov, <receivables> rec,
    // OPERACAO/STATUS/situation/cancellation return". COALESCE shows a missing return code as 0.
    // For example, "0 mov, 1 rec, SAIDA/TRANSMITIDO/100/0" becomes "1 mov, 1 rec,
    // CANCELADO/CANCELADO/3/135" once cancelled.
    QString estado(int v)
    {
        return QStringLiteral("%1 mov, %2 rec, %3")
            .arg(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :V"), {{"V", v}}))
            .arg(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", v}}))
            .arg(valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) || '/' || "
                                      "TRIM(NFE_SITUACAOCODIGO) || '/' || COALESCE(CANCELAMENTO_CODIGORETORNO, 0) "
                                      "FROM VENDAS WHERE CODIGO = :V"),
                       {{"V", v}}));
    }
    // Counts the authority's records whose change is Cancelada. A stable count after a retry
    // proves that no second event reached the authority.
    int cancelamentos(const TAutoridadeSimulada& autoridade)
    {
        int n = 0;
        for (const auto& r : autoridade.registros())
            n += r.mudanca == TAutoridadeSimulada::TMudanca::Cancelada ? 1 : 0;
        return n;
    }
    // Strips the prefix PrefixarUsuario builds for an empty user name, so expected texts can be
    // written without it. Messages that do not start with that prefix are kept whole.
    QStringList textos()
    {
        QStringList t;
        // Without the user's name the messages start with.
        const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
        for (const auto& m : tela.messages())
            t << (m.text.startsWith(prefixo) ? m.text.mid(prefixo.size()) : m.text);
        return t;
    }
};

TEST_F(OperacoesNFCe, CancellationAtTheAuthorityAndItsEffects)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // The company's logo, which the office's reprint gives the DANFCe printer.
    const QString logo = QDir(raiz.path()).filePath(QStringLiteral("logo.png"));
    // An 8×8 image is enough for a real PNG at the logo path. The reprint section checks that the
    // DANFCe printer's Logo is this path.
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::darkBlue);
    ASSERT_TRUE(imagem.save(logo));
    // Plan of accounts 9 is given for cancelled sales; the check after the successful cancellation
    // expects the sale's ID_PLANO_CONTAS to be 9.
    montarLoja({{"PLA_CONTAS_VENDACANCELADA", 9}, {"NFE_IMG_LOGO", logo}});
    // The accountant's copy of a cancelled document goes by the shop's mail server.
    LocalSmtpServer correio(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    correioDoContador(correio);
    TAmbienteDocumentosNFeTeste documentos;
    // The simulated authority answers the fixture's sefaz(); its records, documents and
    // cancellation term are what the checks below read and change.
    TAutoridadeSimulada autoridade(sefaz());
    modulo().SetCertificados();
    // Sale carrying NFC-e 41, authorised and saved under the data root.
    const int v = vendaAutorizada(41);

    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    QStringList situacoes;
    // Every situation text shown is collected; the whole test expects exactly one of them.
    escritorio.MostrarSituacao = [&situacoes](const QString& a) { situacoes << a; };
    // A fixed reason is always returned, so no dialog asks for one.
    escritorio.PedirJustificativa = [](const TVendaNFCe&) {
        return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    };

    // A rejection changes nothing and tells the code and reason.
    sefaz().enfileirar(QStringLiteral("RecepcaoEvento"), ScriptedSefaz::Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
        // The queued reply is built from the request's own message, with 128 for the batch and a
        // single event rejected with 580 and its reason. It answers only the next RecepcaoEvento.
        return RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(p.mensagem), 128,
                                                    {{580, QStringLiteral("Rejeicao: Prazo de cancelamento superior")}})
            .toUtf8();
    }));
    // Snapshot compared after each failed attempt, to prove that nothing was written.
    const QString antes = estado(v);
    EXPECT_FALSE(escritorio.Cancelar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(estado(v), antes);
    // The code and the reason reach the user on separate CRLF lines, exactly as the authority sent
    // them.
    EXPECT_EQ(textos().last(), QStringLiteral("Ocorreu o seguinte erro ao cancelar NFC-e:\r\nCódigo:580\r\n"
                                              "Motivo: Rejeicao: Prazo de cancelamento superior"));
    // The wait box is closed again even though the cancellation failed.
    EXPECT_FALSE(tela.waitBoxVisible());

    // Registered (135) but the record itself fails: nothing half-written, and the user is told
    // that the authority holds the cancellation and which key records it.
    Checkpoint::setHandler([](const QString& passo) {
        // The handler throws only at the cancellation's sale step, so the event is already
        // registered at the authority when the record fails. Every other checkpoint passes.
        if (passo == QLatin1String(TCancelamentoVendaNFCe::PassoVenda))
            throw std::runtime_error("disco cheio");
    });
    EXPECT_FALSE(escritorio.Cancelar(*TVendaNFCe::Ler(v)));
    // Reset so the later cancellations run to the end.
    Checkpoint::setHandler({});
    EXPECT_EQ(estado(v), antes);
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Ocorreram erros ao gravar o evento no banco de dados\r\n")))
        << textos().last().toStdString();
    EXPECT_TRUE(textos().last().contains(QStringLiteral("disco cheio")));
    // The NFC-e number is padded to six digits: 41 becomes 000041.
    EXPECT_TRUE(textos().last().contains(QStringLiteral("A SEFAZ registrou o cancelamento da NFC-e nº 000041")));
    EXPECT_TRUE(textos().last().endsWith(QStringLiteral("Use \"F2 | Cancelar\" de novo nesta venda: a SEFAZ é consultada e o "
                                                        "cancelamento é gravado, sem novo evento.")))
        << textos().last().toStdString();
    // The authority holds exactly one cancellation although nothing was recorded locally.
    EXPECT_EQ(cancelamentos(autoridade), 1);
    // The processed event: valid against its schema, its signature verified.
    const QString proc = modulo().FisNFe1().EventoNFe().Evento[0].RetInfEvento.XML;
    const TResultadoEsquema esquema = ValidarEsquemaNFe(proc.toUtf8(), QStringLiteral("procEventoCancNFe_v1.00.xsd"));
    EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString() << proc.toStdString();
    // The processed event is written to a file first because the signature check is given a path;
    // "infEvento" names the signed element.
    EXPECT_TRUE(AssinaturaXmlsec1Valida(gravar(QStringLiteral("evento.xml"), proc), QStringLiteral("infEvento")));

    // A second "Cancelar": the authority answers 573, its situation shows the cancellation, and
    // the effects are written with no second event.
    EXPECT_TRUE(escritorio.Cancelar(*TVendaNFCe::Ler(v)));
    // The open receivable is cancelled, not deleted.
    EXPECT_EQ(estado(v), QStringLiteral("1 mov, 1 rec, CANCELADO/CANCELADO/3/135"));
    // Still one: the second Cancelar took the effects from the authority's situation and sent no
    // new event.
    EXPECT_EQ(cancelamentos(autoridade), 1);
    EXPECT_EQ(textos().last(), QStringLiteral("Venda cancelada com sucesso."));
    EXPECT_EQ(situacoes.size(), 1);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT ID_PLANO_CONTAS FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), 9);
    // One e-mail, to the accountant, after the cancellation was written; none for the rejection
    // or the failed writes before it.
    paraOContador(correio, 0, TVendaNFCe::Ler(v)->NFE_CHAVEACESSO);

    // The reprint of the cancelled document shows the cancelled layout, whichever tab it is
    // printed from; the engine's DANFE of before is back afterwards, also after a print that
    // failed.
    {
        RecordingPreviewer previa;
        modulo().FisNFeDANFCeFortes1().MostrarPreview = true;
        // The engine's DANFE pointer before any reprint, compared after each print, including the
        // one that fails.
        TFisDFeDANFeReport* antes = modulo().FisNFe1().DANFE();
        // Printed once with each value of the flag, matching the "whichever tab" case above.
        escritorio.ReimprimirNFCe(*TVendaNFCe::Ler(v), true);
        escritorio.ReimprimirNFCe(*TVendaNFCe::Ler(v), false);
        ASSERT_EQ(previa.shown().size(), 2);
        EXPECT_TRUE(previa.shown()[0].text().contains(QStringLiteral("CANCELADA")));
        EXPECT_TRUE(previa.shown()[1].text().contains(QStringLiteral("CANCELADA")));
        EXPECT_EQ(modulo().FisNFe1().DANFE(), antes);
        EXPECT_EQ(modulo().FisNFeDANFCeFortes1().Logo, logo);
        // After the reprint the engine's return service holds the sale's key.
        EXPECT_EQ(modulo().FisNFe1().WebServices().Retorno().ChaveNFe, TVendaNFCe::Ler(v)->NFE_CHAVEACESSO);
        // A file holding only an unclosed root element, so reading it fails. `ruim` is a copy of
        // the sale pointing at it; the database row keeps its real file.
        const QString quebrado = QDir(raiz.path()).filePath(QStringLiteral("quebrado-nfe.xml"));
        QFile f(quebrado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<nfeProc>");
        f.close();
        TVendaNFCe ruim = *TVendaNFCe::Ler(v);
        ruim.NFE_ARQUIVO = quebrado;
        // The print throws, yet the next check requires the engine's DANFE to be restored.
        EXPECT_ANY_THROW(escritorio.ReimprimirNFCe(ruim, false));
        EXPECT_EQ(modulo().FisNFe1().DANFE(), antes);
    }

    // Cancelling again is refused before anything is sent.
    const int pedidos = sefaz().contagem(QStringLiteral("RecepcaoEvento"));
    EXPECT_FALSE(escritorio.Cancelar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(textos().last(), QStringLiteral("Documento fiscal já foi cancelado."));
    EXPECT_EQ(sefaz().contagem(QStringLiteral("RecepcaoEvento")), pedidos);

    // The counter's list after the term: an NFC-e is cancelled within its 24 hours only; the
    // authority's refusal (501) is shown and the sale stays as it was.
    autoridade.setPrazoCancelamento(-1);
    // Sale 42 is issued after the term change, under the same builder as sale 41.
    const int w = vendaAutorizada(42);
    TOperacoesNFCe caixa(modulo(), TListaNFCe::Caixa);
    // The counter's list reuses the office's fixed justification, so the refusal comes only from
    // the authority.
    caixa.PedirJustificativa = escritorio.PedirJustificativa;
    EXPECT_FALSE(caixa.Cancelar(*TVendaNFCe::Ler(w)));
    EXPECT_EQ(textos().last(), QStringLiteral("Ocorreu o seguinte erro ao cancelar NFC-e:\r\nCódigo:501\r\n"
                                              "Motivo: Rejeição: Prazo de cancelamento superior ao previsto na Legislação"));
    // Unchanged from how vendaAutorizada leaves a sale: no stock movement, its receivable kept,
    // situation still 100, no return code.
    EXPECT_EQ(estado(w), QStringLiteral("0 mov, 1 rec, SAIDA/TRANSMITIDO/100/0"));
}

// Each list's NFC-e cancellation is kept: its procEventoNFe in the event folder and its request
// and reply among the saved traces, all found by the document's key. Two cancellations within a
// minute (here at the same instant) go in batches of their own and both are kept.
TEST_F(OperacoesNFCe, XmlGuardadoCancellationsFromEachListAreKeptByTheirKeys)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    montarLoja();
    TAmbienteDocumentosNFeTeste documentos;
    TAutoridadeSimulada autoridade(sefaz());
    modulo().SetCertificados();
    // Each case pairs a list with its own NFC-e number (71, 72), so each cancellation has its own
    // key and its own files.
    struct Caso
    {
        const char* nome;
        TListaNFCe lista;
        int numero;
    };
    const Caso casos[] = {{"escritório", TListaNFCe::Escritorio, 71}, {"caixa", TListaNFCe::Caixa, 72}};
    QStringList lotes;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int v = vendaAutorizada(c.numero);
        TOperacoesNFCe op(modulo(), c.lista);
        op.PedirJustificativa = [](const TVendaNFCe&) {
            return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        };
        // On failure every message shown so far is printed, joined with '|'.
        ASSERT_TRUE(op.Cancelar(*TVendaNFCe::Ler(v))) << textos().join(u'|').toStdString();
        // The event's id as the files are named: the fixed text "110111", the document's key, then
        // "01".
        const QString id = QStringLiteral("110111") + TVendaNFCe::Ler(v)->NFE_CHAVEACESSO + QStringLiteral("01");
        const QStringList proc =
            ArquivosDaChave(DataRoot::path(QStringLiteral("NFE/EVENTOS")), id, QStringLiteral("-procEventoNFe.xml"));
        ASSERT_EQ(proc.size(), 1);
        QFile f(proc.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        // 135 in the stored reply: the authority registered the event.
        EXPECT_TRUE(xml.contains("<cStat>135</cStat>"));
        const TResultadoEsquema esquema = ValidarEsquemaNFe(xml, QStringLiteral("procEventoCancNFe_v1.00.xsd"));
        EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();
        const QString salvar = DataRoot::path(QStringLiteral("NFE/SALVAR"));
        EXPECT_EQ(ArquivosDaChave(salvar, id, QStringLiteral("-ped-eve.xml")).size(), 1);
        // The request and the reply.
        EXPECT_EQ(ArquivosDaChave(salvar, id, QStringLiteral("-eve.xml")).size(), 2);
        // The most recent RecepcaoEvento request is the one this case just sent. Its idLote is cut
        // out between the tags; 8 is the length of "<idLote>".
        const QByteArray pedido = sefaz().pedidos(QStringLiteral("RecepcaoEvento")).last().mensagem;
        const qsizetype de = pedido.indexOf("<idLote>") + 8;
        lotes << QString::fromLatin1(pedido.mid(de, pedido.indexOf("</idLote>") - de));
    }
    EXPECT_EQ(cancelamentos(autoridade), 2);
    ASSERT_EQ(lotes.size(), 2);
    // The two cancellations, sent at the same instant, carry different batch ids.
    EXPECT_NE(lotes.at(0), lotes.at(1));
}

// One refusal case: the list it runs in, an UPDATE that describes how the row differs from an
// authorised NFC-e, and the messages expected joined with '|'. An empty message means none.
struct CasoGuarda
{
    const char* nome;
    TListaNFCe lista;
    const char* sql;  // what makes the row refused, written over an authorised NFC-e
    const char* mensagem;
};

// Each case inserts a fresh row and cancels it. The refusal must come before the justification is
// asked for, and must leave the row as it was.
TEST_F(OperacoesNFCe, RefusalsLeaveTheSaleAsItWas)
{
    montarLoja();
    // The SQL is never run. Its "COLUMN = value" pairs are parsed into the insert below. The sale
    // numbers 4 and 5 in two messages are the CODIGO values the fourth and fifth inserts get in
    // this test.
    const CasoGuarda casos[] = {
        {"office, file gone", TListaNFCe::Escritorio, "UPDATE VENDAS SET NFE_ARQUIVO = '/nada/x-nfe.xml'",
         "Arquivo XML não foi encontrado.\r\nArquivo: \r\n/nada/x-nfe.xml"},
        {"office, no file name", TListaNFCe::Escritorio, "UPDATE VENDAS SET NFE_ARQUIVO = '  '",
         "Arquivo XML não foi encontrado.\r\nArquivo: \r\n<não encontrado>"},
        {"counter, file gone", TListaNFCe::Caixa, "UPDATE VENDAS SET NFE_ARQUIVO = '/nada/x-nfe.xml'",
         "Arquivo XML não foi encontrado.\r\n/nada/x-nfe.xml"},
        {"office, not transmitted", TListaNFCe::Escritorio, "UPDATE VENDAS SET NFE_TRANSMITIDO = 'OFFLINE'",
         "A venda 4 está na situação \"Sem efeito\" e não aceita cancelamento do documento fiscal na SEFAZ: nada "
         "foi enviado à SEFAZ."},
        {"counter, not transmitted", TListaNFCe::Caixa, "UPDATE VENDAS SET NFE_TRANSMITIDO = 'OFFLINE'",
         "A venda 5 está na situação \"Sem efeito\" e não aceita cancelamento do documento fiscal na SEFAZ: nada "
         "foi enviado à SEFAZ."},
        {"already cancelled", TListaNFCe::Escritorio, "UPDATE VENDAS SET OPERACAO = 'CANCELADO'",
         "Documento fiscal já foi cancelado."},
        {"office, not concluded", TListaNFCe::Escritorio, "UPDATE VENDAS SET STATUS = 'ABERTO'",
         "Venda ainda não foi concluída."},
        {"counter, not concluded", TListaNFCe::Caixa, "UPDATE VENDAS SET STATUS = 'ABERTO'",
         "Venda ainda não foi concluída."},
        // A non-fiscal sale still being rung up at a counter: the state the program writes.
        {"office, non-fiscal still open", TListaNFCe::Escritorio,
         "UPDATE VENDAS SET TIPO_NF = 'PDV', STATUS = 'ABERTO', NFE_TRANSMITIDO = 'NAO'", "Venda ainda não foi concluída."},
        {"counter, non-fiscal still open", TListaNFCe::Caixa,
         "UPDATE VENDAS SET TIPO_NF = 'PDV', STATUS = 'ABERTO', NFE_TRANSMITIDO = 'NAO'", "Venda ainda não foi concluída."},
        {"office, another kind", TListaNFCe::Escritorio, "UPDATE VENDAS SET TIPO_NF = 'SAT'",
         "Tipo de documento não suportado para cancelamento"},
        {"counter ignores SAT", TListaNFCe::Caixa, "UPDATE VENDAS SET TIPO_NF = 'SAT'", ""},
        {"non-fiscal, cancelled", TListaNFCe::Escritorio, "UPDATE VENDAS SET TIPO_NF = 'PDV', OPERACAO = 'CANCELADO'",
         "Venda já foi cancelada."},
    };
    // One real file, bound as :A for every case that does not override NFE_ARQUIVO, so the file
    // check passes there.
    const QString arquivo = QDir(raiz.path()).filePath(QStringLiteral("existe-nfe.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<nfeProc/>");
    f.close();
    for (const CasoGuarda& c : casos) {
        SCOPED_TRACE(c.nome);
        // The row as the case's SET list leaves an authorised NFC-e, inserted so.
        QMap<QString, QString> colunas{{QStringLiteral("EMPRESA"), QStringLiteral("1")},
                                       {QStringLiteral("NOME_TERMINAL"), QStringLiteral("'CAIXA-01'")},
                                       {QStringLiteral("TIPO_NF"), QStringLiteral("'NFCE'")},
                                       {QStringLiteral("STATUS"), QStringLiteral("'TRANSMITIDO'")},
                                       {QStringLiteral("OPERACAO"), QStringLiteral("'SAIDA'")},
                                       {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("'SIM'")},
                                       {QStringLiteral("NFE_ARQUIVO"), QStringLiteral(":A")}};
        // The "UPDATE VENDAS SET " prefix is dropped, the rest is split on ", ", and each part is
        // split at " = ", which is 3 characters long. For example, "TIPO_NF = 'PDV', OPERACAO =
        // 'CANCELADO'" replaces the defaults for TIPO_NF and OPERACAO.
        for (const QString& atribuicao :
             QString::fromLatin1(c.sql).remove(QStringLiteral("UPDATE VENDAS SET ")).split(QStringLiteral(", "))) {
            const qsizetype igual = atribuicao.indexOf(QStringLiteral(" = "));
            colunas.insert(atribuicao.left(igual).trimmed(), atribuicao.mid(igual + 3).trimmed());
        }
        // QMap returns keys() and values() both in key order, so each column lines up with its
        // value.
        const QString sql = QStringLiteral("INSERT INTO VENDAS (%1) VALUES (%2) RETURNING CODIGO")
                                .arg(colunas.keys().join(QStringLiteral(", ")), colunas.values().join(QStringLiteral(", ")));
        Query insercao(dm.DBConexao, sql);
        // Bound only while the placeholder is still in the SQL. The "file gone" and "no file name"
        // cases replace it with a literal.
        if (sql.contains(QStringLiteral(":A")))
            insercao.param(QStringLiteral("A")).setString(arquivo);
        insercao.execute();
        // CODIGO comes from the insert's RETURNING clause.
        const int v = insercao.field(0).asInteger();
        // COALESCE keeps a NULL file from turning the whole concatenation NULL.
        const QString antes = valor(QStringLiteral("SELECT TIPO_NF || OPERACAO || STATUS || COALESCE(NFE_ARQUIVO, '') "
                                                   "FROM VENDAS WHERE CODIGO = :V"),
                                    {{"V", v}});
        // Cleared so textos() holds only this case's messages.
        tela.clear();
        TOperacoesNFCe op(modulo(), c.lista);
        bool perguntou = false;
        // Returns no reason, so reaching the question would also stop the cancellation. The flag
        // alone shows whether it was asked.
        op.PedirJustificativa = [&perguntou](const TVendaNFCe&) {
            perguntou = true;
            return std::optional<QString>();
        };
        EXPECT_FALSE(op.Cancelar(*TVendaNFCe::Ler(v)));
        EXPECT_FALSE(perguntou);
        // Joining with '|' compares the whole list: several messages, or none for the empty case.
        EXPECT_EQ(textos().join(u'|'), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(valor(QStringLiteral("SELECT TIPO_NF || OPERACAO || STATUS || COALESCE(NFE_ARQUIVO, '') FROM VENDAS "
                                       "WHERE CODIGO = :V"),
                        {{"V", v}}),
                  antes);
    }
}

TEST_F(OperacoesNFCe, NonFiscalSaleIsCancelledHereWithTheMarksOfEveryPath)
{
    montarLoja();
    // Stock 5 and one unit sold; the cancellation is expected to bring it back to 6.
    const int p = inserirProduto({{"ESTOQUESALDO", moeda("5")}});
    const int v = inserirVenda();
    inserirItem(v, 1, p, {{"QUANTIDADE", moeda("1")}});
    SituacaoDeTeste::Levar(dm.DBConexao, v,
                           {{QStringLiteral("TIPO_NF"), QStringLiteral("PDV"), {}},
                            {QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
    TOperacoesNFCe op(modulo(), TListaNFCe::Escritorio);
    // The presenter declines the confirmation: Cancelar returns false and OPERACAO stays SAIDA.
    tela.answer(false);
    EXPECT_FALSE(op.Cancelar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), QStringLiteral("SAIDA"));
    // Confirmed this time; the sale is cancelled on the office list without any authority.
    tela.answer(true);
    EXPECT_TRUE(op.Cancelar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) || '/' || NFE_SITUACAOSEFAZ FROM VENDAS "
                                   "WHERE CODIGO = :V"),
                    {{"V", v}}),
              QStringLiteral("CANCELADO/CANCELADO/CANCELADO"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}}),
              dinheiro("6"));
    // The confirmation is the second-to-last message. The sale number is zero-padded to six
    // digits, so sale 3 would read 000003.
    EXPECT_EQ(textos().at(textos().size() - 2), QStringLiteral("Cancelar Venda\r\nDeseja cancelar a venda %1 ?")
                                                    .arg(v, 6, 10, QLatin1Char('0')));
}

TEST_F(OperacoesNFCe, VoidingRecordsTheNumbersOfItsModelAndSeries)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    montarLoja();
    TAmbienteDocumentosNFeTeste documentos;
    TAutoridadeSimulada autoridade(sefaz());
    modulo().SetCertificados();
    // Two sales with the same number 11 in series 1. The model 65 one is off-line (situation 0);
    // the model 55 one is authorised (100).
    const int nfce = inserirVenda();
    const int nfe = inserirVenda();
    executar(QStringLiteral("UPDATE VENDAS SET MODELO = '65', SERIE = '1', NUMERO_NOTAFISCAL = 11, "
                            "NFE_SITUACAOCODIGO = '0' WHERE CODIGO = :V"),
             {{"V", nfce}});
    executar(QStringLiteral("UPDATE VENDAS SET MODELO = '55', SERIE = '1', NUMERO_NOTAFISCAL = 11, "
                            "NFE_SITUACAOCODIGO = '100' WHERE CODIGO = :V"),
             {{"V", nfe}});
    // The counter has taken its numbers up to 20: a range below that can be voided.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 20 WHERE EMPRESA = 1"));
    // Lists "number:model:series:situation" for each sale, ordered by number and then model,
    // separated by spaces.
    auto linhas = [this] {
        return valor(QStringLiteral("SELECT LIST(NUMERO_NOTAFISCAL || ':' || TRIM(MODELO) || ':' || TRIM(SERIE) || ':' || "
                                    "TRIM(NFE_SITUACAOCODIGO), ' ') FROM (SELECT * FROM VENDAS ORDER BY "
                                    "NUMERO_NOTAFISCAL, MODELO)"));
    };
    TOperacoesNFCe op(modulo(), TListaNFCe::Escritorio);
    // Every field is text. Inicial and Final are converted only when the request is handled, which
    // is why "1O" throws instead of being refused with a message.
    TOperacoesNFCe::TPedidoInutilizacao pedido{QStringLiteral("25"), QStringLiteral("65"), QStringLiteral("1"),
                                               QStringLiteral("10"), QStringLiteral("12"),
                                               QStringLiteral("ABCDEFGHIJKLMN")};
    // 14 characters: refused here; a field that is no number: its conversion error. Nothing sent.
    EXPECT_FALSE(op.Inutilizar(pedido));
    EXPECT_EQ(textos().last(), QStringLiteral("Justificativa de Inutilização deve ter mais de 15 caracteres!"));
    pedido.Justificativa = QStringLiteral("ABCDEFGHIJKLMNO");
    // A letter O in place of a zero: the conversion throws ConversionError.
    pedido.Inicial = QStringLiteral("1O");
    EXPECT_THROW(op.Inutilizar(pedido), ConversionError);
    EXPECT_EQ(sefaz().contagem(QStringLiteral("NfeInutilizacao")), 0);

    // 15 characters, but 11 of model 65 is an off-line NFC-e: refused naming its sale, nothing
    // sent, nothing written.
    pedido.Inicial = QStringLiteral("10");
    // The range 10–12 covers 11 of model 65, which is still off-line, so the voiding is refused
    // before any request.
    EXPECT_FALSE(op.Inutilizar(pedido));
    EXPECT_TRUE(textos().last().contains(QStringLiteral("Venda: %1 ").arg(nfce))) << textos().last().toStdString();
    EXPECT_EQ(sefaz().contagem(QStringLiteral("NfeInutilizacao")), 0);
    EXPECT_EQ(linhas(), QStringLiteral("11:55:1:100 11:65:1:0"));

    // 12 to 13: voided; new rows of series 1 (11 of model 55 is another model's).
    pedido.Inicial = QStringLiteral("12");
    pedido.Final = QStringLiteral("13");
    EXPECT_TRUE(op.Inutilizar(pedido));
    EXPECT_EQ(textos().last(), QStringLiteral("Inutilizado com sucesso!"));
    EXPECT_EQ(linhas(), QStringLiteral("11:55:1:100 11:65:1:0 12:65:1:I 13:65:1:I"));
    // The processed voiding: valid against its schema, its request's signature verified.
    const QString proc = modulo().FisNFe1().WebServices().Inutilizacao().XML_ProcInutNFe;
    const TResultadoEsquema esquema = ValidarEsquemaNFe(proc.toUtf8(), QStringLiteral("procInutNFe_v4.00.xsd"));
    EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();
    EXPECT_TRUE(AssinaturaXmlsec1Valida(gravar(QStringLiteral("inutilizacao.xml"), proc), QStringLiteral("infInut")));

    // A range overlapping it: 256, nothing recorded, the authority's message raised.
    pedido.Inicial = QStringLiteral("13");
    pedido.Final = QStringLiteral("14");
    // 13 is already voided, so 13–14 overlaps it: the authority's rejection is raised as
    // PlatformError and no row for 14 is added.
    EXPECT_THROW(op.Inutilizar(pedido), PlatformError);
    EXPECT_EQ(linhas(), QStringLiteral("11:55:1:100 11:65:1:0 12:65:1:I 13:65:1:I"));
}

TEST_F(OperacoesNFCe, AnOffLineDocumentIsResentOnce)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    montarLoja();
    LocalSmtpServer correio(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    correioDoContador(correio);
    TAmbienteDocumentosNFeTeste documentos;
    TAutoridadeSimulada autoridade(sefaz());
    modulo().SetCertificados();
    // The off-line document 51 is built by hand: off-line emission, contingency time equal to the
    // emission, and a justification. Its ID is cleared before signing.
    TFisNFe& nfe = modulo().FisNFe1();
    nfe.Configuracoes().Geral().setIdCSC(QStringLiteral("1"));
    nfe.Configuracoes().Geral().setCSC(QString::fromLatin1(CSC));
    nfe.NotasFiscais().Clear();
    NotaFiscal& nota = nfe.NotasFiscais().Add();
    PreencherNFCeSimples(nota.NFe());
    ExigenciasDaAutoridade(nota.NFe());
    nota.NFe().Emit.CNPJCPF = QString::fromLatin1(TestPki::CNPJ);
    nota.NFe().Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
    nota.NFe().Ide.nNF = 51;
    nota.NFe().Ide.cUF = 35;
    nota.NFe().Ide.tpEmis = TFisTipoEmissao::teOffLine;
    nota.NFe().Ide.dhCont = nota.NFe().Ide.dEmi;
    nota.NFe().Ide.xJust = QStringLiteral("SEM COMUNICACAO COM A SEFAZ");
    nota.NFe().infNFe.ID.clear();
    // Signed as the counter signs it: its texts written with their accents.
    nota.NFe().Emit.EnderEmit.xBairro = QStringLiteral("JARDIM BOTÂNICO");
    // Accents are kept only while signing; the setting is put back to true, and the check after
    // the resend expects it still true.
    nfe.Configuracoes().Geral().setRetirarAcentos(false);
    nfe.NotasFiscais().Assinar();
    nfe.Configuracoes().Geral().setRetirarAcentos(true);
    // Key and QR code are copied before the Clear below discards the note.
    const QString chave = nota.NumID();
    const QString qrCode = nota.NFe().infNFeSupl.qrCode;
    const QString arquivo = QDir(raiz.path()).filePath(chave + QStringLiteral("-nfe.xml"));
    ASSERT_TRUE(nota.GravarXML(QFileInfo(arquivo).fileName(), raiz.path()));
    nfe.NotasFiscais().Clear();
    const int v = inserirVenda();
    // The approximate taxes the recovered DANFCe prints: federal of a national and of an
    // imported item, state, municipal. Rung up while open, then issued off-line at the counter.
    inserirItem(v, 1, produtos().first(), {{"IN_VL_FEDERAL", moeda("1.20")}, {"IN_VL_ESTADUAL", moeda("2.34")},
                                          {"IN_VL_MUNICIPAL", moeda("0.50")}, {"IDCSTORIGEM", 0}});
    inserirItem(v, 2, produtos().first(), {{"IN_VL_FEDERAL", moeda("0.03")}, {"IDCSTORIGEM", 1}});
    // EMISSAO is given as an SQL expression in the third field, not as a value; the PDF's folder
    // below is derived from that date.
    SituacaoDeTeste::Levar(dm.DBConexao, v,
                           {{QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"), {}},
                            {QStringLiteral("MODELO"), QStringLiteral("65"), {}},
                            {QStringLiteral("SERIE"), QStringLiteral("1"), {}},
                            {QStringLiteral("NUMERO_NOTAFISCAL"), 51, {}},
                            {QStringLiteral("STATUS"), QStringLiteral("CONTIGENCIA"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("OFFLINE"), {}},
                            {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("0"), {}},
                            {QStringLiteral("NFE_ARQUIVO"), arquivo, {}},
                            {QStringLiteral("NFE_CHAVEACESSO"), chave, {}},
                            {QStringLiteral("EMISSAO"), {}, QStringLiteral("DATE '2025-07-30'")}});
    // NFE_VALIDADO is NULL before the resend, which is why the off-line row reads
    // "CONTIGENCIA/OFFLINE//0".
    auto linha = [this, v] {
        return valor(QStringLiteral("SELECT TRIM(STATUS) || '/' || TRIM(NFE_TRANSMITIDO) || '/' || "
                                    "COALESCE(NFE_VALIDADO, '') || '/' || TRIM(NFE_SITUACAOCODIGO) FROM VENDAS "
                                    "WHERE CODIGO = :V"),
                     {{"V", v}});
    };
    TOperacoesNFCe op(modulo(), TListaNFCe::Escritorio);
    // The internet check reads host and port from config.ini. Port 0 fails it; the authority's own
    // port passes it. The ASSERT inside the lambda leaves only the lambda.
    auto internet = [this](int porta) {
        QFile ini(QDir(raiz.path()).filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[PARAMETROS]\nVerificarInternetHost=127.0.0.1\nVerificarInternetPorta=%1\n")
                      .arg(porta)
                      .toUtf8());
    };
    // No internet: told, nothing sent.
    internet(0);
    // Refused on the internet check, with no authorisation request and the row untouched.
    EXPECT_FALSE(op.Reenviar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(textos().last(), QStringLiteral("Não a conexão de internet"));
    EXPECT_EQ(sefaz().contagem(QStringLiteral("NFeAutorizacao")), 0);
    EXPECT_EQ(linha(), QStringLiteral("CONTIGENCIA/OFFLINE//0"));

    internet(sefaz().port());
    // Resent: transmitted, validated, and situation 150 from the authority.
    EXPECT_TRUE(op.Reenviar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(linha(), QStringLiteral("TRANSMITIDO/SIM/SIM/150"));
    paraOContador(correio, 0, chave);
    const std::optional<TAutoridadeSimulada::TDocumento> doc = autoridade.documento(chave);
    ASSERT_TRUE(doc);
    // The row's protocol is the one the authority issued for this key.
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_PROTOCOLOUSO FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), doc->nProt);
    // The document the authority holds is the one the counter signed and printed: same texts,
    // same QR code; the office engine's own setting is back.
    EXPECT_TRUE(doc->xml.contains(QStringLiteral("JARDIM BOTÂNICO")));
    // Either encoding of the QR code is accepted: inside CDATA, or as text with each & escaped as
    // &amp;.
    EXPECT_TRUE(doc->xml.contains(QStringLiteral("<qrCode><![CDATA[") + qrCode + QStringLiteral("]]></qrCode>"))
                || doc->xml.contains(QStringLiteral("<qrCode>") + QString(qrCode).replace(u'&', QStringLiteral("&amp;"))
                                     + QStringLiteral("</qrCode>")))
        << doc->xml.toStdString();
    EXPECT_TRUE(nfe.Configuracoes().Geral().RetirarAcentos());
    // The file now holds the nfeProc, valid against its schema.
    QFile salvo(arquivo);
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    const TResultadoEsquema r = ValidarEsquemaNFe(salvo.readAll(), QStringLiteral("procNFe_v4.00.xsd"));
    EXPECT_TRUE(r.Valido) << r.Mensagens.join(u'\n').toStdString();

    // Recovered from the office: the authority's 150 written again, from the saved nfeProc.
    executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = '0', NFE_PROTOCOLOUSO = NULL WHERE CODIGO = :V"),
             {{"V", v}});
    TFisNFeDANFCEFR& danfce = modulo().FisNFeDANFCeFortes1();
    // The engine's DANFE before the recovery, compared once the PDF has been made.
    TFisDFeDANFeReport* danfeAntes = nfe.DANFE();
    EXPECT_TRUE(op.RecuperarNFCe(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(linha(), QStringLiteral("TRANSMITIDO/SIM/SIM/150"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_PROTOCOLOUSO FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), doc->nProt);
    // Its DANFCe in PDF, in the engine's folder of the company's NFC-e of the sale's date: the
    // protocol and the sale's taxes in its text, the document's qrCode in its QR code. The
    // printer's settings and the engine's DANFE are as they were.
    const QString pdf = danfce.ArquivoPDF();
    // The PDF's directory must equal the engine's NFe path for the sale's emission date, the test
    // CNPJ and model 65.
    EXPECT_EQ(QFileInfo(pdf).absolutePath(),
              QFileInfo(nfe.Configuracoes().Arquivos().GetPathNFe(TDateTime::fromDate(QDate(2025, 7, 30)),
                                                                 QString::fromLatin1(TestPki::CNPJ), QString(), 65))
                  .absoluteFilePath());
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
    // Text goes to standard output; simplified() joins line breaks so the tax line can be matched
    // as one phrase.
    const ToolResult texto = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.ok()) << texto.errors.constData();
    const QString lido = QString::fromUtf8(texto.output).simplified();
    EXPECT_TRUE(lido.contains(doc->nProt)) << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("Federal R$ 1,23 Estadual R$ 2,34 Municipal R$ 0,50"))) << lido.toStdString();
    const QString png = QDir(raiz.path()).filePath(QStringLiteral("danfce"));
    // Rasterised at 300 dpi into one page; with -singlefile, pdftoppm adds ".png" to the given
    // prefix, hence the name passed to zbarimg.
    const ToolResult raster = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"),
                                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                                   pdf, png});
    ASSERT_TRUE(raster.ok()) << raster.errors.constData();
    // zbarimg prints only the decoded data; trimmed, it must equal the QR code captured when the
    // document was signed.
    const ToolResult qr =
        runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")});
    ASSERT_TRUE(qr.ok()) << qr.errors.constData();
    EXPECT_EQ(QString::fromUtf8(qr.output.trimmed()), qrCode);
    EXPECT_FALSE(danfce.Opcoes.ImprimirTributos);
    EXPECT_EQ(nfe.DANFE(), danfeAntes);

    // Sent already: refused before the authority.
    EXPECT_FALSE(op.Reenviar(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(textos().last(), QStringLiteral("Documento já foi enviado para a SEFAZ."));
    EXPECT_EQ(autoridade.documentos().size(), 1);
}

// The counter gave up on the on-line attempt after the authority had authorised it, and issued
// the same number in contingency: the resend, and the recovery of the off-line key the authority
// does not know (217), adopt the on-line document.
class OperacoesNFCeGemea : public OperacoesNFCe, public testing::WithParamInterface<bool>
{
};

TEST_P(OperacoesNFCeGemea, TheAuthorisedOnLineTwinIsAdopted)
{
    // true runs the recovery, false the resend; the instantiation below names the cases after
    // them.
    const bool recuperar = GetParam();
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    montarLoja();
    TAmbienteDocumentosNFeTeste documentos;
    TAutoridadeSimulada autoridade(sefaz());
    modulo().SetCertificados();
    TFisNFe& nfe = modulo().FisNFe1();
    nfe.Configuracoes().Geral().setIdCSC(QStringLiteral("1"));
    nfe.Configuracoes().Geral().setCSC(QString::fromLatin1(CSC));
    // Builds note 61 as on-line or off-line. The reference points into the engine's list and is
    // valid only until the next Clear, which the next call performs.
    auto documento = [&nfe](bool contingencia) -> NotaFiscal& {
        nfe.NotasFiscais().Clear();
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        PreencherNFCeSimples(nota.NFe());
        ExigenciasDaAutoridade(nota.NFe());
        nota.NFe().Emit.CNPJCPF = QString::fromLatin1(TestPki::CNPJ);
        nota.NFe().Ide.tpAmb = TFisTipoAmbiente::taHomologacao;
        nota.NFe().Ide.nNF = 61;
        nota.NFe().Ide.cUF = 35;
        if (contingencia) {
            nota.NFe().Ide.tpEmis = TFisTipoEmissao::teOffLine;
            nota.NFe().Ide.dhCont = nota.NFe().Ide.dEmi;
            nota.NFe().Ide.xJust = QStringLiteral("ERRO ACESSO WEBSERVICE");
        }
        nota.NFe().infNFe.ID.clear();
        nfe.NotasFiscais().Assinar();
        return nota;
    };
    // The on-line attempt: written ahead, then authorised, its answer lost to the counter.
    NotaFiscal& online = documento(false);
    // The on-line key is copied now, since the next documento() call discards `online`.
    const QString chaveOnline = online.NumID();
    // Saved before the send, as the counter writes it ahead.
    ASSERT_TRUE(online.GravarXML(chaveOnline + QStringLiteral("-nfe.xml"), raiz.path()));
    // Authorised at the authority; the sale row below never learns of it.
    EXPECT_TRUE(nfe.Enviar(1, false, true));
    NotaFiscal& offline = documento(true);
    const QString chave = offline.NumID();
    ASSERT_TRUE(offline.GravarXML(chave + QStringLiteral("-nfe.xml"), raiz.path()));
    nfe.NotasFiscais().Clear();
    // ChaveGemea derives the on-line key from the off-line one; the keys differ although the
    // number is the same.
    EXPECT_EQ(TSituacaoNFCe::ChaveGemea(chave), chaveOnline);
    EXPECT_NE(chave, chaveOnline);

    // The sale row points at the off-line key and file, as the counter left it in contingency.
    const int v = inserirVenda();
    SituacaoDeTeste::Levar(dm.DBConexao, v,
                           {{QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"), {}},
                            {QStringLiteral("MODELO"), QStringLiteral("65"), {}},
                            {QStringLiteral("SERIE"), QStringLiteral("1"), {}},
                            {QStringLiteral("NUMERO_NOTAFISCAL"), 61, {}},
                            {QStringLiteral("STATUS"), QStringLiteral("CONTIGENCIA"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("OFFLINE"), {}},
                            {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("0"), {}},
                            {QStringLiteral("NFE_ARQUIVO"), QDir(raiz.path()).filePath(chave + QStringLiteral("-nfe.xml")), {}},
                            {QStringLiteral("NFE_CHAVEACESSO"), chave, {}}});
    TOperacoesNFCe caixa(modulo(), TListaNFCe::Caixa);
    // The resend ("Reenviar NFCe") and the recovery ("F4 | Recuperar") of the contingency document,
    // which the authority never saw, each ask its on-line twin and adopt it, sending nothing.
    if (recuperar)
        EXPECT_TRUE(caixa.RecuperarNFCe(*TVendaNFCe::Ler(v)));
    else
        EXPECT_TRUE(caixa.Reenviar(*TVendaNFCe::Ler(v)));
    // Afterwards the row carries the on-line key and file, transmitted with situation 100.
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(STATUS) || '/' || TRIM(NFE_TRANSMITIDO) || '/' || "
                                   "TRIM(NFE_SITUACAOCODIGO) || '/' || NFE_CHAVEACESSO || '/' || NFE_ARQUIVO FROM VENDAS "
                                   "WHERE CODIGO = :V"),
                    {{"V", v}}),
              QStringLiteral("TRANSMITIDO/SIM/100/%1/%2")
                  .arg(chaveOnline, QDir(raiz.path()).filePath(chaveOnline + QStringLiteral("-nfe.xml"))));
    // One authorised document for the sale, and its protocol in the row.
    EXPECT_EQ(autoridade.documentos().size(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_PROTOCOLOUSO FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}),
              autoridade.documento(chaveOnline)->nProt);
}

// Each case is named after the action it runs.
INSTANTIATE_TEST_SUITE_P(Teclas, OperacoesNFCeGemea, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Recuperar" : "Reenviar");
                         });

} // namespace
