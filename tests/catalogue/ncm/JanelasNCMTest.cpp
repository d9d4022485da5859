// The NCM register and the IBPT window offscreen: the button "F7 | Atualizar NCM" running the
// creation while the key F7 keeps the history message, the raising description check, the
// import through the window with its labels, search and error page, and no closing mid-run.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/ncm/TFrmAtualizarIBPT.h"
#include "catalogue/ncm/TFrmCadTabelaNCM.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/reforma/TFrmReformaTributariaNCM.h"
#include "catalogue/reforma/TFrmcClassTrib.h"
#include "platform/db/EditBuffer.h"
#include "tests/catalogue/produtos/JanelaCatalogoTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

// The same thirteen-column header that the import reader expects.
const QByteArray Cabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
    "vigenciafim;chave;versao;fonte\n";

// A type-0 line with fixed rates, in which only the code and description vary.
QByteArray Linha(const QByteArray& codigo, const QByteArray& descricao)
{
    return codigo + ";;0;" + descricao + ";13.45;21.45;18.00;0.00;01/07/2025;31/12/2025;A1B2C3;25.2.B;IBPT\n";
}

class JanelasNCM : public JanelaCatalogoTeste
{
protected:
    QString arquivo(const QByteArray& conteudo)
    {
        const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("ibpt.csv"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }
    // Returns the texts of every recorded message, in order.
    QStringList textos()
    {
        QStringList t;
        for (const auto& c : tela.messages())
            t << c.text;
        return t;
    }

    QTemporaryDir pasta;
};

// The button runs the NCM creation, and an empty CAD_IBPT only gives the warning. After the
// sentinel and one row are inserted, one NCM is created and one is reported processed, so the
// sentinel is excluded. The grid shows the new row at once.
TEST_F(JanelasNCM, BotaoCriaOsNCMETeclaF7MantemOHistorico)
{
    auto* j = abrir<TFrmCadTabelaNCM>();
    EXPECT_EQ(j->btnHistorico->text(), QStringLiteral("F7 | Atualizar NCM"));
    j->btnHistorico->click();
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Primeiro importe a tabela IBPT\rPara poder atualizar os NCM"));

    tecla(Qt::Key_F7);
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_TRUE(tela.messages().last().text.endsWith(QStringLiteral("Função de histórico não implementada.")))
        << tela.messages().last().text.toStdString();

    executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, EXTIPI, DESCRICAO) VALUES ('00000000', '', 'DIVERSOS')"));
    executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, EXTIPI, DESCRICAO) VALUES ('22021000', '', 'Aguas')"));
    j->btnHistorico->click();
    EXPECT_EQ(tela.messages().last().text,
              QStringLiteral("Processo concluído com sucesso!\rTotal de registros processados: 1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO || '|' || ATIVO || '|' || INDESCALA FROM CAD_NCM")),
              QStringLiteral("22021000|SIM|NAO"));
    EXPECT_EQ(j->QryCadastro->model().rowCount(), 1);
}

TEST_F(JanelasNCM, DescricaoObrigatoriaFalhaOSalvar)
{
    auto* j = abrir<TFrmCadTabelaNCM>();
    // F2 starts a new record, and ATIVO defaults to SIM.
    tecla(Qt::Key_F2);
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("ATIVO")).asString(), QStringLiteral("SIM"));
    QTest::keyClicks(j->edtCodigo, QStringLiteral("22030000"));
    tecla(Qt::Key_F5);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.contains(QStringLiteral("Campo Descrição Obrigatorio.")))
        << tela.messages().last().text.toStdString();
    // The failed save writes nothing.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_NCM")), QStringLiteral("0"));
    QTest::keyClicks(j->edtDescricao, QStringLiteral("cervejas"));
    tecla(Qt::Key_F5);
    // The description is saved in upper case: "cervejas" gives CERVEJAS.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO || '|' || DESCRICAO || '|' || ATIVO FROM CAD_NCM")),
              QStringLiteral("22030000|CERVEJAS|SIM"));
}

TEST_F(JanelasNCM, JanelaIBPTImportaPesquisaENaoFechaDuranteAImportacao)
{
    auto* j = abrir<TFrmAtualizarIBPT>();
    QByteArray conteudo = Cabecalho + Linha("22021000", "Aguas") + Linha("22030000", "Cervejas") + "ruim;linha\n";
    j->edtArquivo->setText(arquivo(conteudo));
    // A rejected line reaches the error page while the import runs: closing then is refused.
    bool visivelAoFechar = false;
    // The rejected line changes the error page while the import runs, and the slot then tries to
    // close the window. The flag stops further attempts once the refusal has been seen.
    QObject::connect(j->memErros, &QPlainTextEdit::textChanged, j, [&] {
        if (j->Importando() && !visivelAoFechar) {
            j->close();
            visivelAoFechar = j->isVisible();
        }
    });
    j->btnAtualizar->click();
    EXPECT_TRUE(visivelAoFechar);
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(textos().last(), QStringLiteral("Importação realizada com sucesso!"));
    // The three rows are the sentinel and the two valid lines. The rejected line does not count.
    EXPECT_EQ(j->lblQuantidade->text(), QStringLiteral("Quantidade de itens: 3"));
    EXPECT_EQ(j->lblVersao->text(), QStringLiteral("Versão: 25.2.B"));
    EXPECT_EQ(j->lblVigencia->text(), QStringLiteral("Vigência: 01/07/2025 a 31/12/2025"));
    EXPECT_TRUE(j->memErros->toPlainText().contains(QStringLiteral("ruim;linha")));
    EXPECT_EQ(j->QryIBPT->model().rowCount(), 3);
    // Typing filters the grid by code, so "2203" leaves only 22030000.
    QTest::keyClicks(j->edtPesquisa, QStringLiteral("2203"));
    EXPECT_EQ(j->QryIBPT->model().rowCount(), 1);
    EXPECT_EQ(j->QryIBPT->field(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Cervejas"));

    // The file checks, as plain boxes.
    j->edtArquivo->setText(QStringLiteral("  "));
    j->btnAtualizar->click();
    EXPECT_EQ(textos().last(), QStringLiteral("Selecione um arquivo!"));
}

// A code search matches case as typed, so "xy" finds nothing while "Xy" finds the inactive row. A
// description search ignores case only after the description option is chosen. Focus returns to
// the search box each time.
TEST_F(JanelasNCM, ClassificacaoPesquisaCodigoComoDigitadoEDescricaoEmQualquerCaixa)
{
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (CST_CODIGO, NOME, CCLASSTRIB, DESCRICAO_CCLASSTRIB, ATIVO) "
                            "VALUES ('999', 'Teste', 'Xy9999', 'Classe de teste inativa', 'NAO')"));
    auto* j = abrir<TFrmcClassTrib>();
    const int total = valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CST_IBS_CBS")).toInt();
    ASSERT_GT(total, 100);
    EXPECT_EQ(j->QryCClassTrib->model().rowCount(), total);
    EXPECT_EQ(QApplication::focusWidget(), j->edtPesquisa);

    QTest::keyClicks(j->edtPesquisa, QStringLiteral("xy"));
    EXPECT_EQ(j->QryCClassTrib->model().rowCount(), 0);
    j->edtPesquisa->clear();
    // Empty: every row, the inactive one too, by classification code.
    EXPECT_EQ(j->QryCClassTrib->model().rowCount(), total);
    EXPECT_EQ(j->QryCClassTrib->field(QStringLiteral("CCLASSTRIB")).asString(),
              valor(QStringLiteral("SELECT MIN(CCLASSTRIB) FROM CAD_CST_IBS_CBS")));
    QTest::keyClicks(j->edtPesquisa, QStringLiteral("Xy"));
    EXPECT_EQ(j->QryCClassTrib->model().rowCount(), 1);

    j->edtPesquisa->setText(QStringLiteral("CLASSE DE TESTE"));
    EXPECT_EQ(j->QryCClassTrib->model().rowCount(), 0);
    j->rbDescricao->click();
    EXPECT_EQ(j->QryCClassTrib->model().rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), j->edtPesquisa);
}

TEST_F(JanelasNCM, AliquotasPorNCMEstadosSalvarPesquisaEEsc)
{
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (501, '22021000', 'AGUAS')"));
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (502, '22030000', 'CERVEJAS')"));
    // cst200 is the lowest active CST 200 with a classification, and cst000 is any CST 000.
    const int cst200 = valor(QStringLiteral("SELECT MIN(ID) FROM CAD_CST_IBS_CBS WHERE CST_CODIGO = '200' AND ATIVO = 'SIM' "
                                            "AND CCLASSTRIB IS NOT NULL")).toInt();
    const int cst000 = valor(QStringLiteral("SELECT MIN(ID) FROM CAD_CST_IBS_CBS WHERE CST_CODIGO = '000'")).toInt();
    ASSERT_GT(cst200, 0);
    executar(QStringLiteral("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS, ATIVO) VALUES (501, :C, 'SIM')"),
             {{"C", cst200}});
    executar(QStringLiteral("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS, ATIVO) VALUES (502, :C, 'SIM')"),
             {{"C", cst000}});

    auto* j = abrir<TFrmReformaTributariaNCM>();
    EXPECT_EQ(j->lblModo->text(), QStringLiteral("Modo: CONSULTA"));
    EXPECT_EQ(j->lblRegistros->text(), QStringLiteral("Registros: 2"));
    // The name box is filled for the current row when the window opens.
    EXPECT_EQ(j->edtNCM->CaixaNome()->text().isEmpty(), false);
    EXPECT_TRUE(j->btnNovo->isEnabled());
    EXPECT_TRUE(j->btnEditar->isEnabled());
    EXPECT_FALSE(j->btnSalvar->isEnabled());
    EXPECT_FALSE(j->QryReforma->field(QStringLiteral("CCLASSTRIB")).asString().isEmpty());

    // A search for CST 200 finds its link, with the classification filled.
    j->edtPesquisa->setText(QStringLiteral("200"));
    j->btnPesquisar->click();
    EXPECT_EQ(j->lblRegistros->text(), QStringLiteral("Registros: 1"));
    EXPECT_EQ(j->QryReforma->field(QStringLiteral("NCM_CODIGO")).asString(), QStringLiteral("22021000"));
    EXPECT_FALSE(j->QryReforma->field(QStringLiteral("CCLASSTRIB")).asString().isEmpty());
    j->edtPesquisa->clear();
    // Clearing the search and searching again restores both links before the inclusion starts.
    j->btnPesquisar->click();

    // F2: inclusion; "Salvar" without an NCM writes nothing.
    tecla(Qt::Key_F2);
    EXPECT_EQ(j->lblModo->text(), QStringLiteral("Modo: INCLUSÃO"));
    EXPECT_FALSE(j->btnNovo->isEnabled());
    EXPECT_FALSE(j->btnAtualizar->isEnabled());
    EXPECT_TRUE(j->btnSalvar->isEnabled());
    EXPECT_EQ(j->FIDNCMSelecionado, 0);
    tecla(Qt::Key_F3);  // inert while "Editar (F3)" is disabled
    EXPECT_EQ(j->lblModo->text(), QStringLiteral("Modo: INCLUSÃO"));
    j->btnSalvar->click();
    EXPECT_EQ(textos().last(), QStringLiteral("Selecione um NCM!"));
    EXPECT_EQ(tela.messages().last().windowTitle, QStringLiteral("Atenção"));

    // A second active link for NCM 501: refused by the database, still inserting.
    QTest::keyClicks(j->edtNCM->CaixaCodigo(), QStringLiteral("501"));
    // The CST is set on the query directly rather than through its widget.
    j->QryReforma->setValue(QStringLiteral("ID_CST_IBS_CBS"), cst000);
    j->btnSalvar->click();
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Erro ao salvar: "))) << textos().last().toStdString();
    // After the refusal, the chosen NCM stays selected and the window stays in inclusion mode.
    EXPECT_EQ(j->FIDNCMSelecionado, 501);
    EXPECT_EQ(j->lblModo->text(), QStringLiteral("Modo: INCLUSÃO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM REFORMA_TRIBUTARIA_NCM")), QStringLiteral("2"));

    // Esc drops the pending link and closes the window.
    tecla(Qt::Key_Escape);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM REFORMA_TRIBUTARIA_NCM")), QStringLiteral("2"));
    // Esc cancels the pending edit on the query, so nothing new reaches the table.
    EXPECT_FALSE(j->QryReforma->isEditing());
}

TEST_F(JanelasNCM, AliquotasPorNCMSalvaEEdita)
{
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (601, '22021000', 'AGUAS')"));
    auto* j = abrir<TFrmReformaTributariaNCM>();
    EXPECT_EQ(j->lblRegistros->text(), QStringLiteral("Registros: 0"));
    EXPECT_FALSE(j->btnEditar->isEnabled());
    EXPECT_EQ(j->edtNCM->CaixaNome()->text(), QStringLiteral("Nenhum NCM selecionado"));
    j->btnNovo->click();
    EXPECT_EQ(j->edtNCM->CaixaNome()->text(), QStringLiteral("Nenhum NCM selecionado"));
    QTest::keyClicks(j->edtNCM->CaixaCodigo(), QStringLiteral("601"));
    j->QryReforma->setValue(QStringLiteral("ID_CST_IBS_CBS"), 1);
    // The rate is given as "0,9" with a comma and is stored as 0.9000. ATIVO and
    // TEM_IMPOSTO_SELETIVO get SIM and NAO by default.
    j->QryReforma->setValue(QStringLiteral("ALIQUOTA_CBS"), QStringLiteral("0,9"));
    j->btnSalvar->click();
    EXPECT_EQ(textos().last(), QStringLiteral("Registro salvo com sucesso!"));
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_NCM || '|' || ATIVO || '|' || TEM_IMPOSTO_SELETIVO || '|' || ALIQUOTA_CBS "
                                   "|| '|' || DATA_CADASTRO FROM REFORMA_TRIBUTARIA_NCM")),
              QStringLiteral("601|SIM|NAO|0.9000|2025-07-31"));
    EXPECT_EQ(j->lblModo->text(), QStringLiteral("Modo: CONSULTA"));
    EXPECT_EQ(j->lblRegistros->text(), QStringLiteral("Registros: 1"));
    // F3 is enabled now that a saved row exists, and it takes the NCM id from that row.
    tecla(Qt::Key_F3);
    EXPECT_EQ(j->lblModo->text(), QStringLiteral("Modo: EDIÇÃO"));
    EXPECT_EQ(j->FIDNCMSelecionado, 601);
}

} // namespace
