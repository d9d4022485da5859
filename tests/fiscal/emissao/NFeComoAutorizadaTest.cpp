// An NF-e the authority authorised is recorded as authorised whatever becomes of its payment, a
// draft the authority may hold is never edited, one order gives one sale, and NF-e numbers only go
// up within a series. Drafts are written through the wizard's logic and issued through
// "F3 | Transmitir" against the strict simulated authority; its ledger is read after each step.

#include <functional>
#include <memory>

#include <QFile>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "admin/configuracao/TFrmConfigEmpresaLogica.h"
#include "core/TSessaoEmpresa.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TPagamentoNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFiltroNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"

namespace {

// Drafts written through the wizard's logic and issued through "F3 | Transmitir".
class NFeComoAutorizada : public AssistenteNFeTeste
{
};

// An NF-e paid into a register by a user whose register has closed since the draft was saved:
// it is issued all the same (a request to the authority needs no register), its money waits for
// the user's register and the message names the keys that post it; a payment that goes elsewhere
// (PIX to the bank) posts at once. The user's next opening posts each waiting one once.
TEST_F(NFeComoAutorizada, SemCaixaAbertoEmiteEODinheiroAguarda)
{
    struct Caso
    {
        const char* tipo;
        bool aguarda;
    };
    const Caso casos[] = {{"FPDINHEIRO", true}, {"FPCHEQUE", true}, {"FPINSTANTANEO", false}};
    QMap<QString, int> vendas;
    for (const Caso& caso : casos)
        vendas.insert(QString::fromLatin1(caso.tipo), rascunho(QString::fromLatin1(caso.tipo)));
    tela.answer(true);
    ASSERT_EQ(FecharCaixaDoOperador(dm), caixa()) << mostradas().join(u'\n').toStdString();

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        const int v = vendas.value(QString::fromLatin1(caso.tipo));
        tela.clear();
        ASSERT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        EXPECT_EQ(doNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt()).size(), 1);
        EXPECT_FALSE(mostrou(QStringLiteral("Abra um caixa"))) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(caixaDaVenda(v).isEmpty()) << caixaDaVenda(v).join(u'\n').toStdString();
        if (caso.aguarda) {
            EXPECT_TRUE(mostrou(QStringLiteral("O usuário ANA não tem caixa aberto agora"))) << mostradas().join(u'\n').toStdString();
            EXPECT_TRUE(mostrou(QStringLiteral("\"Lançar no Caixa | F10\" na lista de NF-e")));
        } else {
            EXPECT_EQ(bancoDaVenda(v).size(), 1);
        }
    }
    const int aberto = abrirCaixa();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        const int v = vendas.value(QString::fromLatin1(caso.tipo));
        EXPECT_EQ(movimentos(v, aberto), caso.aguarda ? 1 : 0);
    }
    // Opened again: nothing posts twice.
    tela.answer(true);
    ASSERT_EQ(FecharCaixaDoOperador(dm), aberto) << mostradas().join(u'\n').toStdString();
    const int outro = abrirCaixa();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        const int v = vendas.value(QString::fromLatin1(caso.tipo));
        EXPECT_EQ(movimentos(v, aberto), caso.aguarda ? 1 : 0);
        EXPECT_EQ(movimentos(v, outro), 0);
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C AND ID_VENDA > 0"),
                           {{"C", caixa()}}),
              0)
        << "nothing lands in the closed register";
}

// A send whose reply is lost (the authority processed it, or the request never reached it):
// from the moment its key was written the draft is read-only. "Alterar" and a write of a wizard
// that was already open ask the authority about that key first. Held: the document is adopted as
// authorised with the figures it was sent with, read-only, and the sale closes and posts; a sale
// changed since (as an earlier version allowed) is not closed. Not held: the draft may be changed
// again and the next send goes under the same key. With this computer's file and without it.
TEST_F(NFeComoAutorizada, RespostaPerdidaPerguntaASefazAntesDeAlterar)
{
    enum class Esperado { Adotada, Livre, Divergente };
    struct Caso
    {
        const char* nome;
        A::TQueda queda;    // ConexaoDerrubada: processed, answer lost; ConexaoRecusada: never received
        bool comArquivo;    // this computer keeps the document's file
        bool pelaAbertura;  // "Alterar" (the wizard opened now); else a write of a wizard opened before
        bool alteradaAntes; // the draft was changed after the send, as an earlier version allowed
        Esperado esperado;
    };
    const Caso casos[] = {
        {"autorizada, com arquivo, Alterar", A::TQueda::ConexaoDerrubada, true, true, false, Esperado::Adotada},
        {"autorizada, sem arquivo, Alterar", A::TQueda::ConexaoDerrubada, false, true, false, Esperado::Adotada},
        {"não recebida, com arquivo, Alterar", A::TQueda::ConexaoRecusada, true, true, false, Esperado::Livre},
        {"não recebida, sem arquivo, Alterar", A::TQueda::ConexaoRecusada, false, true, false, Esperado::Livre},
        {"autorizada, com arquivo, gravação", A::TQueda::ConexaoDerrubada, true, false, false, Esperado::Adotada},
        {"autorizada, sem arquivo, gravação", A::TQueda::ConexaoDerrubada, false, false, false, Esperado::Adotada},
        {"não recebida, com arquivo, gravação", A::TQueda::ConexaoRecusada, true, false, false, Esperado::Livre},
        {"não recebida, sem arquivo, gravação", A::TQueda::ConexaoRecusada, false, false, false, Esperado::Livre},
        {"autorizada e alterada antes, com arquivo", A::TQueda::ConexaoDerrubada, true, true, true, Esperado::Divergente},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.clear();
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        std::unique_ptr<TFrmCadNFeLogica> assistente;
        if (!caso.pelaAbertura) {
            assistente = std::make_unique<TFrmCadNFeLogica>(dm.DBConexao);
            assistente->AbrirNFe(v);
            ASSERT_TRUE(assistente->SomenteLeitura().isEmpty()) << "a draft";
        }
        autoridade->queda(caso.queda, 1);
        EXPECT_EQ(transmitirRascunho(v), Fim::Falhou);
        autoridade->restabelecer();
        const QString chave = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
        ASSERT_EQ(chave.size(), 44) << "written ahead before sending";
        const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
        const bool guardada = caso.esperado != Esperado::Livre;
        ASSERT_EQ(doNumero(numero).size(), guardada ? 1 : 0);
        EXPECT_TRUE(TEstadoNFe::MotivoSomenteLeitura(TEstadoNFe::Ler(dm.DBConexao, v)).contains(QStringLiteral("a resposta não chegou")))
            << "read-only from the moment its key was written";
        if (!caso.comArquivo)
            ASSERT_TRUE(QFile::remove(coluna(v, QStringLiteral("NFE_ARQUIVO"))));
        if (caso.alteradaAntes) {
            executar(QStringLiteral("UPDATE VENDAS_ITENS SET QUANTIDADE = 3, VLR_TOTAL = 30 WHERE CODIGO = :V"), {{"V", v}});
            executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 30, VALOR_PRODUTOS = 30 WHERE CODIGO = :V"), {{"V", v}});
        }

        const int perguntas = consultas();
        tela.clear();
        bool gravou = false;
        if (caso.pelaAbertura) {
            assistente = std::make_unique<TFrmCadNFeLogica>(dm.DBConexao);
            assistente->AbrirNFe(v);
        } else {
            gravou = assistente->AlterarItem(0, QStringLiteral("QUANTIDADE"), 3);
        }
        EXPECT_EQ(consultas(), perguntas + 1) << "the authority is asked about the key first";
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), chave);

        switch (caso.esperado) {
        case Esperado::Adotada: {
            EXPECT_FALSE(gravou);
            EXPECT_FALSE(assistente->SomenteLeitura().isEmpty());
            EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero));
            ASSERT_EQ(doNumero(numero).size(), 1);
            EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(numero)[0].nProt);
            // The sale keeps the figures the authorised document carries.
            EXPECT_TRUE(doNumero(numero)[0].xml.contains(QStringLiteral("<vNF>20.00</vNF>")));
            EXPECT_EQ(coluna(v, QStringLiteral("TOTAL_NF")), QStringLiteral("20"));
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT SUM(QUANTIDADE) FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", v}}), 2);
            EXPECT_EQ(caixaDaVenda(v).size(), 1);
            EXPECT_TRUE(mostrou(QStringLiteral("já estava autorizada pela SEFAZ"))) << mostradas().join(u'\n').toStdString();
            if (!caso.comArquivo)
                EXPECT_TRUE(mostrou(QStringLiteral("está no computador que a transmitiu")));
            break;
        }
        case Esperado::Divergente:
            EXPECT_FALSE(assistente->SomenteLeitura().isEmpty());
            EXPECT_EQ(estado(v), QStringLiteral("TRANSMITIDO|100|SIM|%1").arg(numero));
            EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(numero)[0].nProt);
            EXPECT_TRUE(caixaDaVenda(v).isEmpty());
            EXPECT_TRUE(mostrou(QStringLiteral("com valores diferentes dos da venda"))) << mostradas().join(u'\n').toStdString();
            EXPECT_TRUE(mostrou(QStringLiteral("total: R$ 20,00 na NF-e autorizada, R$ 30,00 na venda")));
            // Asked again, the sale still does not close.
            tela.clear();
            EXPECT_EQ(transmitir(v), Fim::Falhou);
            EXPECT_TRUE(caixaDaVenda(v).isEmpty());
            break;
        case Esperado::Livre:
            EXPECT_TRUE(assistente->SomenteLeitura().isEmpty()) << assistente->SomenteLeitura().toStdString();
            if (caso.pelaAbertura)
                gravou = assistente->AlterarItem(0, QStringLiteral("QUANTIDADE"), 3);
            EXPECT_TRUE(gravou) << mostradas().join(u'\n').toStdString();
            EXPECT_EQ(consultas(), perguntas + 1) << "asked once";
            EXPECT_EQ(coluna(v, QStringLiteral("TOTAL_NF")), QStringLiteral("30"));
            // Sent again under the one key of the number, with the changed figures.
            ASSERT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
            EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), chave);
            ASSERT_EQ(doNumero(numero).size(), 1);
            EXPECT_EQ(doNumero(numero)[0].chave, chave);
            EXPECT_TRUE(doNumero(numero)[0].xml.contains(QStringLiteral("<vNF>30.00</vNF>")));
            EXPECT_EQ(caixaDaVenda(v).size(), 1);
            break;
        }
    }
}

// NF-e numbers only go up within a series, as the settings window and the list's voiding leave
// them: after a range voided, after a sequence an earlier version left below what the series
// used, and after the series changed and changed back. Each row is one step and the number and
// series the next NF-e takes.
TEST_F(NFeComoAutorizada, NumeracaoSoSobeNaSerie)
{
    // The settings are an administrator's: the office's administrator, with a register of its own.
    inserirUsuario(9, QStringLiteral("CHEFE"), QStringLiteral("ADMIN"), 1);
    usuario.EncerrarSessao();
    usuario.IniciarSessao(9, QStringLiteral("CHEFE"), QStringLiteral("chefe"));
    ASSERT_GT(abrirCaixa(), 0);
    const QString cnpj = QString::fromLatin1(TestPki::CNPJ);
    const auto configurar = [&](const char* serie, const char* ultimo) {
        TFrmConfigEmpresaLogica configuracao(dm.DBConexao);
        configuracao.Abrir(1);
        configuracao.QryParametros().setValue(QStringLiteral("NFE_SERIE"), QString::fromLatin1(serie));
        configuracao.QryParametros().setValue(QStringLiteral("NFE_SEQUENCIA"), QString::fromLatin1(ultimo));
        const bool gravou = configuracao.Gravar();
        // The save registers this computer as a terminal again: the shop's terminal stays the test's.
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        dm.NomeTerminal = QStringLiteral("CAIXA-01");
        return gravou;
    };
    struct Passo
    {
        const char* nome;
        std::function<void()> antes;
        const char* recusa; // part of the settings' refusal; nullptr when none
        int serie;          // the next NF-e's series and number
        int numero;
    };
    const QList<Passo> passos = {
        {"primeira", [] {}, nullptr, 1, 1},
        {"a série sobe a 3 e 2 a 3 são inutilizados",
         [&] {
             ASSERT_TRUE(configurar("1", "3")) << mostradas().join(u'\n').toStdString();
             TEventosNotaFiscal eventos(modulo().FisNFe1(), dm.DBConexao);
             (void)eventos.InutilizarFaixa(1, cnpj, QStringLiteral("NUMERACAO PULADA NA CONFIGURACAO"),
                                           relogio.now().date().year(), 1, 2, 3);
         },
         nullptr, 1, 4},
        {"a última NF-e abaixo das usadas é recusada",
         [&] { EXPECT_FALSE(configurar("1", "1")); }, "nº 4 (venda", 1, 5},
        {"uma sequência que ficou abaixo das usadas não repete número",
         [&] { executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SEQUENCIA = 1 WHERE EMPRESA = 1")); },
         nullptr, 1, 6},
        {"série nova recomeça", [&] { ASSERT_TRUE(configurar("2", "0")); }, nullptr, 2, 1},
        {"a série 1 retomada abaixo das usadas é recusada", [&] { EXPECT_FALSE(configurar("1", "0")); },
         "nº 6 (venda", 2, 2},
        {"a série 1 retomada de onde parou", [&] { ASSERT_TRUE(configurar("1", "6")); }, nullptr, 1, 7},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        tela.clear();
        p.antes();
        if (p.recusa)
            EXPECT_TRUE(mostrou(QString::fromUtf8(p.recusa))) << mostradas().join(u'\n').toStdString();
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        ASSERT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("SERIE")), QString::number(p.serie));
        EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), QString::number(p.numero));
        EXPECT_TRUE(autoridade->documento(cnpj, 55, p.serie, p.numero).has_value());
    }
    // Every document the authority holds is authorised: no number was sent twice (539).
    for (const A::TDocumento& d : autoridade->documentos())
        EXPECT_EQ(d.cStat, 100) << d.numero;
    EXPECT_EQ(static_cast<int>(autoridade->documentos().size()), static_cast<int>(passos.size()));
}

// The customer's e-mail after the issue follows the company's setting; F9 in the list is the
// user's choice. A draft the authority rejected (its key and file written ahead, no protocol) is
// no document: F7 and F9 are no keys of its row (pressed on the "Aberta" tab they do nothing), and
// their actions, run anyway, refuse it with the reason; nothing is printed or mailed.
TEST_F(NFeComoAutorizada, SoAutorizadaSeImprimeOuEnviaEOEmailSegueAEmpresa)
{
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    configurarEmail(servidor);
    const struct
    {
        const char* envia;
        int mensagens;
    } casos[] = {{"SIM", 1}, {"NAO", 0}};
    int autorizada = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.envia);
        empresaColunas({{QStringLiteral("EMAIL_NFE_ENVIA"), QString::fromLatin1(caso.envia)}});
        const int antes = static_cast<int>(servidor.messages().size());
        autorizada = rascunho(QStringLiteral("FPDINHEIRO"));
        ASSERT_EQ(transmitirRascunho(autorizada), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(static_cast<int>(servidor.messages().size()) - antes, caso.mensagens);
    }

    const int rejeitada = rascunho(QStringLiteral("FPDINHEIRO"));
    autoridade->roteirizarProximos(225);
    EXPECT_EQ(transmitirRascunho(rejeitada), Fim::Falhou);
    autoridade->restabelecer();
    ASSERT_EQ(coluna(rejeitada, QStringLiteral("NFE_CHAVEACESSO")).size(), 44);
    ASSERT_TRUE(QFile::exists(coluna(rejeitada, QStringLiteral("NFE_ARQUIVO"))));

    inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
    usuario.EncerrarSessao();
    usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    QPointer<TFrmNotaFiscal> lista = CriarFormulario<TFrmNotaFiscal>();
    lista->show();
    ASSERT_EQ(lista->TabSet1->currentIndex(), 0);
    ASSERT_EQ(lista->CodigoSelecionado(), rejeitada);
    const int enviadas = static_cast<int>(servidor.messages().size());
    const int impressas = static_cast<int>(previa.shown().size());
    const struct
    {
        Qt::Key tecla;
        QWidget* painel;
        void (TFrmNotaFiscal::*acao)();
    } teclas[] = {{Qt::Key_F7, lista->pnImprimir, &TFrmNotaFiscal::BtnImprimirClick},
                  {Qt::Key_F9, lista->pnEmail, &TFrmNotaFiscal::BtnEmailClick}};
    for (const auto& t : teclas) {
        EXPECT_FALSE(t.painel->isEnabled());
        tela.clear();
        QTest::keyClick(lista->edtLoc, t.tecla);
        EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'\n').toStdString();
        ((*lista).*(t.acao))();
        ASSERT_EQ(mostradas().size(), 1) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostradas()[0].contains(QStringLiteral("não foi autorizada pela SEFAZ")))
            << mostradas()[0].toStdString();
        EXPECT_TRUE(mostradas()[0].contains(QStringLiteral("não pode ser impressa nem enviada por e-mail")));
    }
    EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas);
    EXPECT_EQ(static_cast<int>(servidor.messages().size()), enviadas);

    // The authorised one, mailed by the user although the company sends none by itself.
    lista->TabSet1->setCurrentIndex(1);
    lista->DBGrid2->setCurrentIndex(lista->DBGrid2->model()->index(lista->Linhas() - 1, 0));
    ASSERT_EQ(lista->CodigoSelecionado(), autorizada);
    tela.clear();
    QTest::keyClick(lista->edtLoc, Qt::Key_F9);
    EXPECT_EQ(static_cast<int>(servidor.messages().size()), enviadas + 1) << mostradas().join(u'\n').toStdString();
    QTest::keyClick(lista->edtLoc, Qt::Key_F7);
    EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas + 1);
    lista->close();
}

// The wizard's order import is one transaction: killed with SIGKILL with the order locked, or with
// the draft, its items and totals written but not committed, it leaves no draft and no link; run
// again, it imports the order whole, once.
TEST_F(NFeComoAutorizada, ImportacaoMortaNaoDeixaMetadeDoRascunho)
{
    const ConnectionParams params = banco.banco().params();
    for (const char* passo : {"cadnfe.pedido.travado", "cadnfe.pedido.importado"}) {
        SCOPED_TRACE(passo);
        const int p = pedido(3);
        const int vendas = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS"));
        dm.DBConexao.close(); // the driver attaches to the embedded file alone
        InterromperERepetir(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                            {QStringLiteral("importar"), QStringLiteral("7"), QString::number(p), QStringLiteral("CAIXA-01")},
                            QString::fromLatin1(passo),
                            [&] {
                                Connection c;
                                c.open(params);
                                Query q(c, QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS), (SELECT COUNT(*) FROM "
                                                          "VENDAS WHERE ID_PEDIDO = :P) FROM RDB$DATABASE"));
                                q.param(QStringLiteral("P")).setInteger(p);
                                q.open();
                                EXPECT_EQ(q.field(0).asInteger(), vendas) << "no draft left";
                                EXPECT_EQ(q.field(1).asInteger(), 0) << "no link left";
                                q.close();
                                c.close();
                            },
                            QStringLiteral("IMPORTADO "), true);
        dm.DBConexao.open(params);
        EXPECT_EQ(vendasDoPedido(p), 1);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT SUM(I.QUANTIDADE) FROM VENDAS_ITENS I JOIN VENDAS V ON V.CODIGO = "
                                              "I.CODIGO WHERE V.ID_PEDIDO = :P"),
                               {{"P", p}}),
                  3);
        EXPECT_EQ(primeiroCampo(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE ID_PEDIDO = :P"), {{"P", p}}).asCurrency(),
                  dinheiro("30"));
    }
}

// Two attachments on the shop's server take one order: a wizard draft held with the order locked
// while the counter's F12 (or a second wizard) imports the same order and is seen waiting on the
// order's row. The first wins; the second, let go by its commit, is refused with the order named; only the winner carries the order, the authority holds one
// document for it, and its goods left stock at most once. Afterwards no import takes it again.
TEST_F(NFeComoAutorizada, ServidorUmPedidoUmaVenda)
{
    const auto params = levarAoServidor(QStringLiteral("nfe-um-pedido.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    const auto importarNoAssistente = [&](int p, const QStringList& extra = {}, int espera = 0) {
        return std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_FISCAL_CARGA), *params,
                                                QStringList{QStringLiteral("importar"), QStringLiteral("7"),
                                                            QString::number(p), QStringLiteral("CAIXA-01")}
                                                    + extra,
                                                espera);
    };
    Connection monitor;
    monitor.open(*params);
    struct Caso
    {
        const char* nome;
        bool balcao; // the second is the counter's F12; else a second wizard
    };
    const Caso casos[] = {{"dois rascunhos", false}, {"rascunho e balcão", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int p = pedido();
        const Currency estoque = primeiroCampo(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :C"),
                                               {{"C", cerveja}})
                                     .asCurrency();
        QStringList primeira;
        QStringList segunda;
        {
            auto primeiro = importarNoAssistente(p, {QStringLiteral("--parar-em"), QStringLiteral("cadnfe.pedido.travado")});
            ASSERT_TRUE(primeiro->esperarParada(QStringLiteral("cadnfe.pedido.travado")));
            // The first holds the order's row (PEDIDOS, code p); the second is seen waiting on it
            // before the first is let go, and then finds it billed.
            auto segundo = caso.balcao
                               ? std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_PDV_CARGA), *params,
                                                                  QStringList{QStringLiteral("importar"), QStringLiteral("7"),
                                                                              QStringLiteral("CAIXA-01"), QString::number(p)},
                                                                  EsperaNaTrava::Longa)
                               : importarNoAssistente(p, {}, EsperaNaTrava::Longa);
            ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(segundo->pid()),
                                                      QStringLiteral("PEDIDOS")))
                << segundo->erros().toStdString();
            primeiro->continuar();
            primeira = primeiro->terminar();
            segunda = segundo->terminar();
            ASSERT_EQ(primeira.size(), 1) << primeiro->erros().toStdString();
            ASSERT_EQ(segunda.size(), 1) << segundo->erros().toStdString();
        }
        EXPECT_TRUE(primeira[0].startsWith(QStringLiteral("IMPORTADO "))) << primeira[0].toStdString();
        EXPECT_TRUE(segunda[0].startsWith(QStringLiteral("RECUSADO "))) << segunda[0].toStdString();
        EXPECT_TRUE(segunda[0].contains(QStringLiteral("Pedido %1").arg(p))) << segunda[0].toStdString();
        EXPECT_EQ(vendasDoPedido(p), 1);
        const int v = primeira[0].section(u' ', 1, 1).toInt();
        EXPECT_EQ(coluna(v, QStringLiteral("ID_PEDIDO")), QString::number(p));

        ASSERT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(primeiroCampo(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P"), {{"P", p}}).asString().trimmed(),
                  QStringLiteral("FATURADO"));
        EXPECT_EQ(documentosDoPedido(p), 1);
        const Currency saiu = estoque - primeiroCampo(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :C"),
                                                      {{"C", cerveja}})
                                            .asCurrency();
        EXPECT_LE(saiu, dinheiro("2")) << "the order's goods leave stock at most once";
        // Billed: no import takes the order again.
        auto depois = importarNoAssistente(p);
        EXPECT_EQ(depois->terminar(), QStringList{QStringLiteral("RECUSADO Pedido %1 não está em aberto.").arg(p)})
            << depois->erros().toStdString();
        EXPECT_EQ(vendasDoPedido(p), 1);
    }
    monitor.close();
    QFile::remove(params->database);
}

// Drafts that carry one order, as an earlier version let the wizard import it twice: the one sent
// while the other is in flight is billed; the other, authorised afterwards, is stored as
// authorised but its billing is refused with nothing written (no closing, no posting, the order as
// the first left it), and the user is told to cancel it. A third is refused before it is numbered.
TEST_F(NFeComoAutorizada, ServidorFaturamentoRecusaPedidoFaturadoPorOutra)
{
    const auto params = levarAoServidor(QStringLiteral("nfe-pedido-faturado.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const int p = pedido();
    int primeira = 0;
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        ASSERT_TRUE(assistente.ImportarPedido(p)) << mostradas().join(u'\n').toStdString();
        primeira = assistente.Venda();
    }
    // The second and third links as the earlier version wrote them.
    const int segunda = rascunho(QStringLiteral("FPDINHEIRO"));
    const int terceira = rascunho(QStringLiteral("FPDINHEIRO"));
    executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = :P WHERE CODIGO IN (:A, :B)"),
             {{"P", p}, {"A", segunda}, {"B", terceira}});
    const auto transmitirNoDriver = [&](int v, const QStringList& extra = {}) {
        return std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_FISCAL_CARGA), *params,
                                                QStringList{QStringLiteral("transmitir"), QStringLiteral("7"),
                                                            QString::number(v), TestPki::instance().caPem(),
                                                            QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens")}
                                                    + extra);
    };
    QStringList linhas;
    {
        auto emVoo = transmitirNoDriver(segunda, {QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.enviar")});
        ASSERT_TRUE(emVoo->esperarParada(QStringLiteral("transmissaonfe.enviar")));
        auto outra = transmitirNoDriver(primeira);
        const QStringList faturou = outra->terminar();
        ASSERT_FALSE(faturou.isEmpty()) << outra->erros().toStdString();
        EXPECT_EQ(faturou[0], QStringLiteral("TRANSMITIDA %1 FECHADO|100|2").arg(static_cast<int>(Fim::Concluida)));
        emVoo->continuar();
        linhas = emVoo->terminar();
        ASSERT_FALSE(linhas.isEmpty()) << emVoo->erros().toStdString();
    }
    EXPECT_EQ(linhas[0], QStringLiteral("TRANSMITIDA %1 TRANSMITIDO|100|1").arg(static_cast<int>(Fim::Falhou)));
    const QString mensagens = linhas.mid(1).join(u'\n');
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Pedido %1 já foi faturado pela venda %2.").arg(p).arg(primeira)))
        << mensagens.toStdString();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Cancele esta NF-e na lista de NF-e."))) << mensagens.toStdString();
    ASSERT_EQ(doNumero(1).size(), 1);
    EXPECT_EQ(coluna(segunda, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(1)[0].nProt) << "the authorisation stays";
    EXPECT_TRUE(caixaDaVenda(segunda).isEmpty());
    EXPECT_EQ(caixaDaVenda(primeira).size(), 1);
    EXPECT_EQ(primeiroCampo(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P"), {{"P", p}}).asString().trimmed(),
              QStringLiteral("FATURADO"));
    // Asked again, the billing is refused again.
    {
        auto denovo = transmitirNoDriver(segunda);
        EXPECT_EQ(denovo->terminar().value(0), QStringLiteral("TRANSMITIDA %1 TRANSMITIDO|100|1").arg(static_cast<int>(Fim::Falhou)));
    }
    EXPECT_TRUE(caixaDaVenda(segunda).isEmpty());
    // The third never reaches the authority: no number, nothing sent.
    const int documentos = static_cast<int>(autoridade->documentos().size());
    {
        auto terceiro = transmitirNoDriver(terceira);
        const QStringList saida = terceiro->terminar();
        EXPECT_EQ(saida.value(0), QStringLiteral("TRANSMITIDA %1 ABERTO|1|0").arg(static_cast<int>(Fim::Falhou)));
        EXPECT_TRUE(saida.join(u'\n').contains(QStringLiteral("Esta NF-e não foi transmitida: nada foi enviado à SEFAZ.")))
            << saida.join(u'\n').toStdString();
    }
    EXPECT_EQ(static_cast<int>(autoridade->documentos().size()), documentos);
    QFile::remove(params->database);
}

// The user's register closed by another attachment while the driver's send is in flight (held
// after the key was written ahead): the authority's answer is stored at once and the NF-e is
// authorised, closed and read-only; its payment waits, the message and the list saying so, and
// the opening of the user's next register posts it there, once.
TEST_F(NFeComoAutorizada, ServidorCaixaFechadoDuranteOEnvio)
{
    const auto params = levarAoServidor(QStringLiteral("nfe-caixa-fechado.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    QStringList linhas;
    {
        ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), *params,
                              {QStringLiteral("transmitir"), QStringLiteral("7"), QString::number(v),
                               TestPki::instance().caPem(), QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens"),
                               QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.enviar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("transmissaonfe.enviar")));
        tela.answer(true);
        ASSERT_EQ(FecharCaixaDoOperador(dm), caixa()) << mostradas().join(u'\n').toStdString();
        driver.continuar();
        linhas = driver.terminar();
        ASSERT_FALSE(linhas.isEmpty()) << driver.erros().toStdString();
    }
    EXPECT_EQ(linhas[0], QStringLiteral("TRANSMITIDA %1 FECHADO|100|1").arg(static_cast<int>(Fim::Concluida)));
    const QString mensagens = linhas.mid(1).join(u'\n');
    EXPECT_TRUE(mensagens.contains(QStringLiteral("A NF-e 1 foi autorizada pela SEFAZ (protocolo %1)").arg(doNumero(1).value(0).nProt)))
        << mensagens.toStdString();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("o pagamento de R$ 20,00 (DINHEIRO) não foi lançado em caixa nenhum")))
        << mensagens.toStdString();
    ASSERT_EQ(doNumero(1).size(), 1);
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(1)[0].nProt);
    EXPECT_FALSE(TEstadoNFe::MotivoSomenteLeitura(TEstadoNFe::Ler(dm.DBConexao, v)).isEmpty());
    EXPECT_EQ(coluna(v, QStringLiteral("ID_CAIXA")), QString()) << "no register counts it meanwhile";
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());
    // The NF-e list shows it authorised, its money waiting.
    const auto aguardandoNaLista = [&] {
        TFiltroNotaFiscal filtro;
        filtro.Empresa = 1;
        filtro.Aba = 1;
        filtro.Inicio = QDate(2000, 1, 1);
        filtro.Fim = QDate(2100, 1, 1);
        Query lista(dm.DBConexao);
        NotaFiscalLista::Aplicar(lista, NotaFiscalLista::Montar(filtro));
        for (lista.open(); !lista.eof(); lista.next())
            if (lista.field(QStringLiteral("CODIGO")).asInteger() == v)
                return lista.field(QStringLiteral("AGUARDANDO_CAIXA")).asString();
        return QStringLiteral("fora da lista");
    };
    EXPECT_EQ(aguardandoNaLista(), QStringLiteral("SIM"));

    // The user's next register: its opening posts the payment there, once.
    const int novo = abrirCaixa();
    EXPECT_EQ(movimentos(v, novo), 1);
    EXPECT_EQ(coluna(v, QStringLiteral("ID_CAIXA")), QString::number(novo));
    EXPECT_EQ(aguardandoNaLista(), QStringLiteral("NAO"));
    EXPECT_TRUE(TVendasAguardandoCaixa(dm).LancarDoUsuario(7, novo).Lancadas.isEmpty());
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    QFile::remove(params->database);
}

} // namespace
