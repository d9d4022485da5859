// The finance registers show what is stored as their edit pages name it: a payment method saved
// active is listed under "Ativos" when the register opens, and every coded column of a
// register's list (a payment method's kind, an account's type, a bank's status) reads, row by
// row, the caption the edit page shows for that row. Rows are made by the registers' windows.

#include <QRadioButton>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "finance/cadastros/TFrmCadFormaPagto.h"
#include "finance/cadastros/TFrmCadPlanoContas.h"
#include "finance/cadastros/TfrmCadBancos.h"
#include "platform/db/EditBuffer.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

namespace {

class TodaVendaContadaExibicao : public CadastrosFinanceiros
{
protected:
    // A payment method typed in its register: name, kind (the list's index) and status.
    void forma(const QString& nome, int tipo, const QString& ativo = QStringLiteral("SIM"))
    {
        auto* j = abrir<TFrmCadFormaPagto>();
        j->ExecutarNovo();
        j->QryCadastro->setValue(QStringLiteral("NOME"), nome);
        j->cbTipoPagamento->setCurrentIndex(tipo);
        Q_EMIT j->cbTipoPagamento->activated(tipo);
        j->QryCadastro->setValue(QStringLiteral("ATIVO"), ativo);
        j->ExecutarSalvar();
        delete janela.data();
    }
    void banco(int numero, const QString& nome, const QString& ativo)
    {
        auto* j = abrir<TfrmCadBancos>();
        j->ExecutarNovo();
        j->QryCadastro->setValue(QStringLiteral("CODIGO"), numero);
        j->QryCadastro->setValue(QStringLiteral("NOME"), nome);
        j->QryCadastro->setValue(QStringLiteral("ATIVO"), ativo);
        j->ExecutarSalvar();
        delete janela.data();
    }
    // The caption the edit page shows for the current row.
    static QString legenda(QWidget* AControle)
    {
        if (auto* lista = qobject_cast<TCampoLista*>(AControle))
            return lista->currentIndex() < 0 ? QString() : lista->currentText();
        auto* opcoes = qobject_cast<TCampoOpcoes*>(AControle);
        const QList<QRadioButton*> botoes = opcoes->findChildren<QRadioButton*>();
        return opcoes->ItemIndex() < 0 ? QString() : botoes.value(opcoes->ItemIndex())->text();
    }
};

// Saved active, the method is on "Ativos" as the register opens (and under "Todos"); saved
// inactive, on "Inativos" only.
TEST_F(TodaVendaContadaExibicao, PaymentMethodSavedActiveIsListedUnderAtivos)
{
    forma(QStringLiteral("PIX DA LOJA"), 6);
    forma(QStringLiteral("CHEQUE ANTIGO"), 5, QStringLiteral("NAO"));
    abrir<TFrmCadFormaPagto>();
    EXPECT_EQ(lista(QStringLiteral("NOME")), QStringList{QStringLiteral("PIX DA LOJA")});
    struct Caso
    {
        int aba;
        QStringList nomes;
    };
    const Caso casos[] = {{2, {"CHEQUE ANTIGO", "PIX DA LOJA"}}, {1, {"CHEQUE ANTIGO"}}, {0, {"PIX DA LOJA"}}};
    for (const Caso& c : casos) {
        janela->TabSet1->setCurrentIndex(c.aba);
        EXPECT_EQ(lista(QStringLiteral("NOME")), c.nomes) << c.aba;
    }
}

// Each coded column of a finance register's list reads, for every row, the caption of its edit
// page for that row.
TEST_F(TodaVendaContadaExibicao, CodedColumnsReadAsTheEditPageNamesThem)
{
    for (int tipo = 0; tipo < 7; ++tipo)
        forma(QStringLiteral("FORMA %1").arg(tipo), tipo);
    banco(341, QStringLiteral("ITAU"), QStringLiteral("SIM"));
    banco(1, QStringLiteral("BANCO DO BRASIL"), QStringLiteral("NAO"));

    enum class Cadastro { FormaPagto, Bancos, PlanoContas };
    struct Caso
    {
        Cadastro cadastro;
        const char* coluna;
        QStringList esperadas;  // the captions the list shows (Todos), sorted; empty: not checked
    };
    const Caso casos[] = {
        {Cadastro::FormaPagto, "TIPO_PAGAMENTO",
         {"Boleto Bancário", "Cartão de Credito", "Cartão de Debito", "Cheque", "Crédito Loja", "Dinheiro", "PIX"}},
        {Cadastro::Bancos, "ATIVO", {"Não", "Sim"}},
        {Cadastro::PlanoContas, "TIPO", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        TfrmBaseCadastro* j = nullptr;
        QWidget* controle = nullptr;
        switch (c.cadastro) {
        case Cadastro::FormaPagto: {
            auto* f = abrir<TFrmCadFormaPagto>();
            j = f;
            controle = f->cbTipoPagamento;
            break;
        }
        case Cadastro::Bancos: {
            auto* b = abrir<TfrmCadBancos>();
            j = b;
            controle = b->rgAtivo;
            break;
        }
        case Cadastro::PlanoContas: {
            auto* p = abrir<TFrmCadPlanoContas>();
            j = p;
            controle = p->rgTipo;
            break;
        }
        }
        pesquisar(QString(), 2);
        const QString coluna = QString::fromLatin1(c.coluna);
        const QStringList mostradas = lista(coluna);
        ASSERT_FALSE(mostradas.isEmpty());
        if (!c.esperadas.isEmpty()) {
            QStringList ordenadas = mostradas;
            ordenadas.sort();
            EXPECT_EQ(ordenadas, c.esperadas);
        }
        // Row by row, what the edit page shows for the row is what the list shows.
        for (int i = 0; i < mostradas.size(); ++i) {
            j->QryCadastro->setCurrentRow(i);
            EXPECT_EQ(legenda(controle), mostradas.at(i)) << i;
            EXPECT_NE(mostradas.at(i), j->QryCadastro->field(coluna).asString()) << i << " shows the stored code";
        }
        delete janela.data();
    }
}

} // namespace
