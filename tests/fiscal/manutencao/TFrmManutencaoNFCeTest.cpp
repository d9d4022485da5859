// The NFC-e lists' windows offscreen, driven by objectName and keys: the office list (its
// off-line warning, tabs, searches and title sorting, the cancellation of a non-fiscal sale by
// F2), the counter's list of the open register, and the cancellation justification dialog.

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/IVisualizadorRecibo.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/manutencao/TDialogosNFCe.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TFrmManutencaoNFCePDV.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/QueryModel.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TLojaFiscalTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

// Fixture over the fiscal store: venda writes VENDAS rows directly so each test chooses status and
// transmission flags without running a sale, and ultimaMensagem reads the last message the screen
// showed, so expectations compare plain text.
class JanelasNFCe : public TLojaFiscalTeste
{
protected:
    // A concluded sale: an NFC-e as the service writes an authorised one ('TRANSMITIDO', sent);
    // a non-fiscal one ('PDV') as the counter writes it: model and series 'PDV', code 'A',
    // 'FATURADO', not transmitted.
    // AStatus and ATransmitido, when given, are the row's state instead.
    int venda(const QString& tipo, const QString& situacao, int numero, const char* total,
              const char* AStatus = nullptr, const char* ATransmitido = nullptr)
    {
        // Type 'PDV' selects model and series 'PDV' and the non-fiscal defaults; any other type
        // gets model '65' and series '1'.
        const bool naoFiscal = tipo == u"PDV";
        // RETURNING CODIGO makes the insert yield the generated key, read back through field(0)
        // after execute; the emission date is a fixed literal, which is the date the off-line
        // warning later names.
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO VENDAS (EMPRESA, NOME_TERMINAL, TIPO_NF, MODELO, SERIE, "
                                             "NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, STATUS, OPERACAO, NFE_TRANSMITIDO, "
                                             "EMISSAO, TOTAL_NF, ID_CAIXA, ID_USUARIO) VALUES (:E, 'CAIXA-01', :T, :M, :SE, "
                                             ":N, :S, :ST, 'SAIDA', :TR, DATE '2025-07-20', :TOT, :CX, 7) RETURNING CODIGO"));
        q.param(QStringLiteral("E")).setInteger(empresa.DadosEmpresa().EMPRESA);
        q.param(QStringLiteral("T")).setString(tipo);
        q.param(QStringLiteral("M")).setString(naoFiscal ? QStringLiteral("PDV") : QStringLiteral("65"));
        q.param(QStringLiteral("SE")).setString(naoFiscal ? QStringLiteral("PDV") : QStringLiteral("1"));
        q.param(QStringLiteral("N")).setInteger(numero);
        q.param(QStringLiteral("S")).setString(situacao);
        // An explicit AStatus wins, else 'FATURADO' for non-fiscal and 'TRANSMITIDO' otherwise;
        // venda("NFCE", "0", 7, "8", "CONTIGENCIA", "OFFLINE") thus writes STATUS 'CONTIGENCIA'
        // and NFE_TRANSMITIDO 'OFFLINE'.
        q.param(QStringLiteral("ST")).setString(AStatus    ? QString::fromLatin1(AStatus)
                                                : naoFiscal ? QStringLiteral("FATURADO")
                                                            : QStringLiteral("TRANSMITIDO"));
        q.param(QStringLiteral("TR")).setString(ATransmitido ? QString::fromLatin1(ATransmitido)
                                                : naoFiscal  ? QStringLiteral("NAO")
                                                             : QStringLiteral("SIM"));
        // dinheiro turns the text into an exact currency value, so "12.50" and "7" add up to the
        // 19,50 the office list shows.
        q.param(QStringLiteral("TOT")).setCurrency(dinheiro(total));
        // Tying the row to the fixture's register lets the counter's list, which is opened on
        // caixa(), find it.
        q.param(QStringLiteral("CX")).setInteger(caixa());
        q.execute();
        return q.field(0).asInteger();
    }
    QString ultimaMensagem()
    {
        // PrefixarUsuario is called on an empty text to obtain only the prefix it adds, which is
        // cut from the last message when present.
        const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
        // With no message shown this yields an empty text, so a test expecting a message fails on
        // the comparison instead of reading past the list.
        const QString t = tela.messages().isEmpty() ? QString() : tela.messages().last().text;
        return t.startsWith(prefixo) ? t.mid(prefixo.size()) : t;
    }
};

TEST_F(JanelasNFCe, OfficeListByKeyboard)
{
    montarLoja();
    // Numbers 5 and 6 are the two authorised NFC-e of the first tab; their totals 12.50 and 7
    // drive the sorting and search checks below.
    venda(QStringLiteral("NFCE"), QStringLiteral("100"), 5, "12.50");
    venda(QStringLiteral("NFCE"), QStringLiteral("100"), 6, "7");
    const int pdv = venda(QStringLiteral("PDV"), QStringLiteral("A"), 0, "30");
    // Issued off-line and not yet sent, as the NFC-e service leaves it.
    const int offline = venda(QStringLiteral("NFCE"), QStringLiteral("0"), 7, "8", "CONTIGENCIA", "OFFLINE");

    // The factory returns the base window type; the cast reaches the list's accessors and the
    // assertion stops the test if the factory builds something else.
    std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCe(nullptr));
    auto* lista = dynamic_cast<TFrmManutencaoNFCe*>(janela.get());
    ASSERT_TRUE(lista);
    janela->show();
    // Processing events lets the work done on showing the window run, the off-line warning and the
    // choice of tab, before anything is checked.
    QCoreApplication::processEvents();
    // An off-line document not yet sent: the warning naming it, and the "OFF Line" tab.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Existem NFC-e OFFline emitidos em data anterior!\r\n"
                                               "Segundo normativa: É necessário transmiti-los\r\n"
                                               "em no máximo 24 horas após emissão.\r\n\r\n"
                                               "Nº 000007 - série 1 - emitida em 20/07/2025"));
    auto* abas = janela->findChild<QTabBar*>(QStringLiteral("TabSet1"));
    // An unsent off-line document makes the window open on the "OFF Line" tab, whose single row is
    // that sale.
    EXPECT_EQ(abas->tabText(abas->currentIndex()), QStringLiteral("OFF Line"));
    EXPECT_EQ(lista->Vendas().rowCount(), 1);

    // Tab 0 holds only the two authorised NFC-e: neither the off-line one nor the non-fiscal sale
    // appears there.
    abas->setCurrentIndex(0);
    EXPECT_EQ(lista->Vendas().rowCount(), 2);
    EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("lblTotal"))->text(), QStringLiteral("19,50"));

    // Sorting by "Total" from its title, then searching it from the keyboard.
    auto* grade = janela->findChild<QTableView*>(QStringLiteral("DBGridVendas"));
    const int colunaTotal = lista->Vendas().columnIndex(QStringLiteral("TOTAL_NF"));
    // Emitting sectionClicked stands for a click on the title: the first click sorts ascending, so
    // 7 comes first, marks the title ">> " and names the column in the search box; the second
    // click reverses, putting 12.50 first.
    grade->horizontalHeader()->sectionClicked(colunaTotal);
    EXPECT_EQ(janela->findChild<QGroupBox*>(QStringLiteral("gbLocalizar"))->title(),
              QStringLiteral("F5 | Localizar <<Total>> "));
    EXPECT_EQ(lista->Vendas().headerData(colunaTotal, Qt::Horizontal).toString(), QStringLiteral(">> Total"));
    EXPECT_EQ(lista->Vendas().field(0, QStringLiteral("TOTAL_NF")).asCurrency(), dinheiro("7"));
    grade->horizontalHeader()->sectionClicked(colunaTotal);
    EXPECT_EQ(lista->Vendas().field(0, QStringLiteral("TOTAL_NF")).asCurrency(), dinheiro("12.50"));
    auto* busca = janela->findChild<QLineEdit*>(QStringLiteral("edtLocalizar"));
    // F8 leads to typing in edtLocalizar; "12,5", with the decimal comma, matches only the 12.50
    // sale and "abc" matches none.
    QTest::keyClick(janela.get(), Qt::Key_F8);
    QTest::keyClicks(busca, QStringLiteral("12,5"));
    EXPECT_EQ(lista->Vendas().rowCount(), 1);
    busca->clear();
    QTest::keyClicks(busca, QStringLiteral("abc"));
    EXPECT_EQ(lista->Vendas().rowCount(), 0);
    busca->clear();
    QTest::keyClick(busca, Qt::Key_Backspace);

    // F2 on the non-fiscal sale, in its own tab: asked, cancelled here with the marks of every path.
    abas->setCurrentIndex(TFiltroVendasNFCe::AbaSemDocumento);
    EXPECT_EQ(abas->tabText(abas->currentIndex()), QStringLiteral("Sem Documento Fiscal"));
    lista->FiltrarVendas();
    const int linha = lista->Vendas().rowOfKey(pdv);
    ASSERT_GE(linha, 0);
    // The grid's current row is the sale the F2 key acts on.
    grade->setCurrentIndex(lista->Vendas().index(linha, colunaTotal));
    // Without the right to delete in this window, nothing happens.
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Você não tem permissão para executar esta operação."));
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = :V"), {{"V", pdv}}), QStringLiteral("SAIDA"));
    // UPDATE OR INSERT with MATCHING creates or updates user 7 as 'ADMIN'; 7 is also the
    // ID_USUARIO that venda writes.
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                            "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    // The confirmation question is answered yes in advance, so this F2 goes through to the
    // cancellation; TRIM keeps any padding out of the compared text.
    tela.answer(true);
    QTest::keyClick(janela.get(), Qt::Key_F2);
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) FROM VENDAS WHERE CODIGO = :V"),
                    {{"V", pdv}}),
              QStringLiteral("CANCELADO/CANCELADO"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Venda cancelada com sucesso."));
}

// A key or button of either list pressed with no sale chosen says so, and does nothing else.
TEST_F(JanelasNFCe, BalcaoDoNovatoAListKeyWithNoRowChosenSaysSo)
{
    montarLoja();
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                            "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    const QString nenhuma = QStringLiteral("Nenhuma venda selecionada: escolha uma venda da lista.");

    std::unique_ptr<TfrmUniversal> escritorio(CriarFrmManutencaoNFCe(nullptr));
    escritorio->show();
    QCoreApplication::processEvents();
    // Each key is pressed with no row chosen; clearing the messages first makes ultimaMensagem
    // read only that key's answer.
    for (const Qt::Key tecla : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7}) {
        tela.clear();
        QTest::keyClick(escritorio.get(), tecla);
        EXPECT_EQ(ultimaMensagem(), nenhuma) << "office key " << tecla;
    }

    // The counter's list is built and opened by hand on the fixture's register; with an empty
    // database no row is chosen for the buttons.
    TFrmManutencaoNFCePDV caixaLista({true, QStringLiteral("NFCE"), caixa(), {}});
    caixaLista.FormCreate();
    caixaLista.Abrir();
    for (QPushButton* botao : {caixaLista.btnReenviar, caixaLista.BtnCancelarNFe, caixaLista.BtnSituacaoSEFAZ,
                               caixaLista.btnReimprimir}) {
        tela.clear();
        botao->click();
        EXPECT_EQ(ultimaMensagem(), nenhuma) << botao->objectName().toStdString();
    }
    // No key or button wrote a sale: the table is still empty.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));
}

TEST_F(JanelasNFCe, CounterListShowsThisOperatorsSalesOfTheOpenRegister)
{
    montarLoja();
    const int a = venda(QStringLiteral("NFCE"), QStringLiteral("100"), 5, "1");
    const int b = venda(QStringLiteral("SAT"), QStringLiteral("100"), 6, "1");
    const int pdv = venda(QStringLiteral("PDV"), QStringLiteral("A"), 0, "1");
    const int outro = venda(QStringLiteral("NFCE"), QStringLiteral("100"), 8, "1");
    // Moving this sale to user 8 leaves it out of operator 7's list.
    executar(QStringLiteral("UPDATE VENDAS SET ID_USUARIO = 8 WHERE CODIGO = :V"), {{"V", outro}});
    // A sale still 'ABERTO' is in neither counter list.
    const int aberta = venda(QStringLiteral("NFCE"), QStringLiteral("A"), 9, "1", "ABERTO");

    // Collects the listed CODIGO values in row order, so the order of the list is checked as well
    // as its content.
    auto codigos = [](TFrmManutencaoNFCePDV& j) {
        QList<int> c;
        for (int l = 0; l < j.NFe().rowCount(); ++l)
            c << j.NFe().field(l, QStringLiteral("CODIGO")).asInteger();
        return c;
    };
    {
        // The fiscal list, first argument true, shows the NFC-e and the SAT sale of operator 7,
        // number 6 before number 5, and leaves out the non-fiscal, the other operator's and the
        // open sale; it lives in its own block so it is destroyed before the next list is built.
        TFrmManutencaoNFCePDV fiscal({true, QStringLiteral("NFCE"), caixa(), {}});
        fiscal.FormCreate();
        fiscal.Abrir();
        EXPECT_EQ(codigos(fiscal), (QList<int>{b, a}));
        EXPECT_EQ(fiscal.lblTitulo->text(), QStringLiteral("Vendas Emitidas (NFC-e)"));
        EXPECT_FALSE(fiscal.btnReenviar->isHidden());
    }
    // With false the list holds only the non-fiscal sale, hides resending and the access key
    // column, and titles CODIGO "Venda".
    TFrmManutencaoNFCePDV naoFiscal({false, QStringLiteral("NFCE"), caixa(), {}});
    naoFiscal.FormCreate();
    naoFiscal.Abrir();
    EXPECT_EQ(codigos(naoFiscal), (QList<int>{pdv}));
    EXPECT_EQ(naoFiscal.lblTitulo->text(), QStringLiteral("Vendas Emitidas (PDV)"));
    EXPECT_TRUE(naoFiscal.btnReenviar->isHidden());
    EXPECT_EQ(naoFiscal.NFe().headerData(naoFiscal.NFe().columnIndex(QStringLiteral("CODIGO")), Qt::Horizontal),
              QStringLiteral("Venda"));
    EXPECT_TRUE(naoFiscal.JvDBGrid1->isColumnHidden(naoFiscal.NFe().columnIndex(QStringLiteral("NFE_CHAVEACESSO"))));
}

// The counter's list opened by the sale screen of a non-fiscal terminal: the receipt printer is
// set up for the DANFCe when the list opens, and "Reimprimir Venda..." shows the sale screen's
// own text receipt of the chosen sale and writes nothing.
TEST_F(JanelasNFCe, CounterReprintsThroughTheSaleScreenAndWritesNothing)
{
    // Records every receipt text the sale screen would show, so the test reads it instead of a
    // window opening.
    struct : IVisualizadorRecibo
    {
        void Visualizar(const QStringList& aTexto, TFisPosPrinterModelo, const QString&) override { textos << aTexto; }
        QList<QStringList> textos;
    } preview;
    montarLoja();
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                            "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    // The terminals are made non-fiscal in the database and reloaded into the session before
    // CAIXA-01 is made active, so the session sees the change.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL' WHERE EMPRESA = 1"));
    SessaoEmpresa->RecarregarTerminais();
    SessaoEmpresa->DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    // Rung up while open, then concluded at the counter.
    const int pdv = venda(QStringLiteral("PDV"), QStringLiteral("A"), 0, "30", "ABERTO", "NAO");
    inserirItem(pdv, 1, produtos().first(), {{"QUANTIDADE", moeda("3")}});
    SituacaoDeTeste::Levar(dm.DBConexao, pdv, {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}}});
    DefinirVisualizadorRecibo(&preview);
    // The destructor takes the preview back out even when an assertion returns early; it is
    // declared after preview, so it runs before preview is destroyed.
    struct TRemover
    {
        ~TRemover() { DefinirVisualizadorRecibo(nullptr); }
    } remover;

    TFrmPDV telaVenda(dm);
    // The screen is a stack object, so closing it must not delete it.
    telaVenda.setAttribute(Qt::WA_DeleteOnClose, false);
    telaVenda.FormCreate();
    telaVenda.Logica().AoExibir();
    TModuloPDV& modulo = telaVenda.Logica().Modulo();
    // Clearing the DANFE makes the next check prove that opening the list sets the ESC/POS
    // printer.
    modulo.FisNFe1().setDANFE(nullptr);
    std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCePDV(&telaVenda));
    auto* lista = dynamic_cast<TFrmManutencaoNFCePDV*>(janela.get());
    ASSERT_TRUE(lista);
    lista->Abrir();
    EXPECT_EQ(modulo.FisNFe1().DANFE(), modulo.FisNFeDANFeESCPOS1());
    ASSERT_EQ(lista->NFe().rowCount(), 1);
    lista->JvDBGrid1->setCurrentIndex(lista->NFe().index(0, 0));

    // Everything a receipt could have written: the sale, its items, stock, receivables, cash.
    auto estado = [this, pdv] {
        // Concatenates the sale's status fields and the row counts of sales, items, stock,
        // receivables and cash movements into one text, compared before and after the reprint.
        return valor(QStringLiteral("SELECT V.STATUS || '/' || V.OPERACAO || '/' || COALESCE(V.NFE_SITUACAOSEFAZ, '') || "
                                    "'/' || COALESCE(CAST(V.DATA_ATUALIZACAO AS VARCHAR(30)), '') || '/' || "
                                    "(SELECT COUNT(*) FROM VENDAS) || '/' || (SELECT COUNT(*) FROM VENDAS_ITENS) || '/' || "
                                    "(SELECT COUNT(*) FROM MOV_ESTOQUE) || '/' || (SELECT COUNT(*) FROM FIN_CTARECEBER) "
                                    "|| '/' || (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) FROM VENDAS V WHERE V.CODIGO = :V"),
                     {{"V", pdv}});
    };
    const QString antes = estado();
    QTest::mouseClick(lista->btnReimprimir, Qt::LeftButton);
    ASSERT_EQ(preview.textos.size(), 1) << ultimaMensagem().toStdString();
    // The receipt names the sale code padded to six digits, for example code 42 gives 000042.
    EXPECT_TRUE(preview.textos.first().contains(QStringLiteral("COMPROVANTE DE VENDA: %1").arg(pdv, 6, 10, QLatin1Char('0'))))
        << preview.textos.first().join(u'\n').toStdString();
    EXPECT_EQ(estado(), antes);
}

TEST_F(JanelasNFCe, CancellationJustificationOfFifteenCharacters)
{
    montarLoja();
    // "  cliente desist " trims to 14 characters and is refused; "  cliente desisti  " trims to 15
    // and is accepted; in both cases the justification is kept trimmed and upper-case.
    struct
    {
        const char* texto;
        bool aceita;
        const char* justificativa;
    } casos[] = {{"  cliente desist ", false, "CLIENTE DESIST"}, {"  cliente desisti  ", true, "CLIENTE DESISTI"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        TFrmNFCeCancelar dialogo;
        // The number 42 appears padded as 000042 in the dialog's title and in the refusal message.
        dialogo.FIDNF = QStringLiteral("42");
        dialogo.FTipoNF = QStringLiteral("NFCE");
        RoteiroModal roteiro;
        // The script acts on the dialog once exec shows it: types the text, checks the trimmed
        // length on the counter label, confirms with F5 and, when the text is refused, closes with
        // Escape.
        roteiro.esperar(QStringLiteral("FrmNFCeCancelar"), [&c](QWidget* j) {
            auto* memo = j->findChild<QPlainTextEdit*>(QStringLiteral("dbMemoJustificar"));
            QTest::keyClicks(memo, QString::fromLatin1(c.texto));
            EXPECT_EQ(j->findChild<QLabel*>(QStringLiteral("painelCaracteres"))->text(),
                      QStringLiteral(" caracteres: %1").arg(QString::fromLatin1(c.texto).trimmed().size()));
            EXPECT_EQ(j->windowTitle(), QStringLiteral("NFC-e Número: 000042 | Cancelar "));
            QTest::keyClick(j, Qt::Key_F5);
            if (!c.aceita)
                QTest::keyClick(j, Qt::Key_Escape);
        });
        // Only the accepted case reaches the confirmation question, which is answered yes
        // beforehand.
        if (c.aceita)
            tela.answer(true);
        const int r = dialogo.exec();
        EXPECT_EQ(r == QDialog::Accepted, c.aceita);
        // FJustificativa is filled even when the dialog is refused.
        EXPECT_EQ(dialogo.FJustificativa, QString::fromLatin1(c.justificativa));
        if (!c.aceita)
            EXPECT_EQ(ultimaMensagem(), QStringLiteral("Escreva uma justificativa válida para o cancelamento da NFC-e "
                                                       "Número: 000042.\r\nO minimo é 15 caracteres."));
        // Clearing the messages keeps the next case from reading this one's refusal.
        tela.clear();
    }
}

} // namespace
