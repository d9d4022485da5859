// The receivables browser's rules on a test database with the clock at 31/07/2025 and the
// recording presenter: the customer list, the open list of one customer or of all (never a card,
// kind-less or cancelled title), the settled titles and products of a specific customer, the
// buttons of each page and the checks before each action.

#include <gtest/gtest.h>

#include "finance/receber/TFrmContaReceberLogica.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/receber/ContasReceberTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

// Besides open titles of both customers, it adds a card, a kind-less, a 'CENCELADO', another
// company's and two settled titles (paid on 20/07/2025), plus an invoiced sale of MARIA whose item
// appears in her product list.
class ContasReceberLogica : public ContasReceberTeste
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        cliente(7, QStringLiteral("MARIA"), QStringLiteral("123.456.789-09"));
        cliente(8, QStringLiteral("ANTONIO"));
        // Open titles of both customers, a card, a kind-less and a cancelled one, another
        // company's, and settled titles.
        titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("A"), .valor = QStringLiteral("10")});
        titulo({.codigo = 11, .cliente = 8, .documento = QStringLiteral("B"), .valor = QStringLiteral("20"),
                .especie = QStringLiteral("CHEQUE")});
        titulo({.codigo = 12, .cliente = 7, .documento = QStringLiteral("C"), .valor = QStringLiteral("30"),
                .especie = QStringLiteral("CARTAO")});
        titulo({.codigo = 13, .cliente = 7, .documento = QStringLiteral("D"), .valor = QStringLiteral("40")});
        // The kind is cleared after the insert to get the kind-less title.
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET ESPECIE = NULL WHERE CODIGO = 13"));
        titulo({.codigo = 14, .cliente = 7, .documento = QStringLiteral("E"), .valor = QStringLiteral("50"),
                .quitado = QStringLiteral("CENCELADO")});
        titulo({.codigo = 15, .cliente = 7, .documento = QStringLiteral("F"), .valor = QStringLiteral("60"),
                .empresa = 2});
        titulo({.codigo = 16, .cliente = 7, .documento = QStringLiteral("G"), .valor = QStringLiteral("70"),
                .quitado = QStringLiteral("SIM")});
        titulo({.codigo = 17, .cliente = 8, .documento = QStringLiteral("H"), .valor = QStringLiteral("80"),
                .quitado = QStringLiteral("SIM")});
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET DATA_PAGTO = '2025-07-20' WHERE QUITADO = 'SIM'"));
        // A sale of MARIA with one item.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, STATUS, OPERACAO, TIPO_NF,"
                                " NFE_TRANSMITIDO, EMISSAO) VALUES (1, 1, 7, 'ABERTO', 'SAIDA', 'PDV', 'NAO', '2025-07-01')"));
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, DESCRICAO, QUANTIDADE,"
                                " VLR_UNIT, VLR_TOTAL) VALUES (1, 1, 55, 'CAFE', 2, 5, 10)"));
        SituacaoDeTeste::Levar(dm.DBConexao, 1, {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}}});
    }
    // Gives an empty list for an inactive model, so "nothing listed" compares equal to an empty
    // expectation.
    static QStringList coluna(QueryModel& m, const QString& nome = QStringLiteral("CODIGO"))
    {
        QStringList r;
        if (m.isActive())
            for (int i = 0; i < m.rowCount(); ++i)
                r.append(m.field(i, nome).asString());
        return r;
    }
    // Clears the presenter after reading, so each check sees only what was said since the last
    // one.
    QStringList ditos()
    {
        const QStringList r = textos();
        tela.clear();
        return r;
    }
    // One letter per button in the order I, E, B, S, V, with '-' for a disabled one; for example,
    // "IEB-V" allows everything except reversal.
    static QString botoes(const TBotoesContaReceber& b)
    {
        QString r;
        r += b.Incluir ? u'I' : u'-';
        r += b.Editar ? u'E' : u'-';
        r += b.Baixar ? u'B' : u'-';
        r += b.Estornar ? u'S' : u'-';
        r += b.Visualizar ? u'V' : u'-';
        return r;
    }
};

TEST_F(ContasReceberLogica, ListsAndButtonsByCustomer)
{
    TFrmContaReceberLogica l(dm.DBConexao, 1, QStringLiteral("FrmContaReceber"));
    l.CarregarClientes();
    QStringList clientes;
    for (const TClienteLista& c : l.Clientes())
        clientes.append(QStringLiteral("%1:%2").arg(c.CODIGO).arg(c.TEXTO));
    EXPECT_EQ(clientes, (QStringList{QStringLiteral("0:<Todos os Clientes>"), QStringLiteral("8:ANTONIO | Sem documento"),
                                     QStringLiteral("7:MARIA | 123.456.789-09")}));
    // Nothing is listed until a customer is chosen.
    l.AbrirTitulos();
    // Opening titles before any customer is chosen leaves the open list inactive.
    EXPECT_FALSE(l.Abertos().isActive());

    struct Caso
    {
        int cliente;
        QString texto;
        QStringList abertos;
        QStringList baixados;
        QStringList produtos;
        const char* carteira;
    };
    // With all customers, only titles 10 and 11 are open; card 12, kind-less 13, 'CENCELADO' 14
    // and company 2's title 15 never appear. Settled titles and products are only shown for a
    // specific customer.
    const Caso casos[] = {
        {0, TFrmContaReceberLogica::TextoTodos, {QStringLiteral("10"), QStringLiteral("11")}, {}, {}, "----V"},
        {7, QStringLiteral("MARIA | 123.456.789-09"), {QStringLiteral("10")}, {QStringLiteral("16")},
         {QStringLiteral("CAFE")}, "IEB-V"},
        {8, QStringLiteral("ANTONIO | Sem documento"), {QStringLiteral("11")}, {QStringLiteral("17")}, {}, "IEB-V"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cliente);
        l.DefinirCliente(c.cliente, c.texto);
        l.DefinirPagina(TFrmContaReceberLogica::TPagina::Carteira);
        l.AbrirTitulos();
        EXPECT_EQ(coluna(l.Abertos()), c.abertos);
        EXPECT_EQ(coluna(l.Baixados()), c.baixados);
        EXPECT_EQ(coluna(l.Produtos(), QStringLiteral("PRODUTO_DESCRICAO")), c.produtos);
        EXPECT_EQ(botoes(l.Botoes()), QString::fromLatin1(c.carteira));
        // The history page only allows reversal and viewing, and the products page allows no
        // button, whatever the customer.
        l.DefinirPagina(TFrmContaReceberLogica::TPagina::Historico);
        EXPECT_EQ(botoes(l.Botoes()), QStringLiteral("---SV"));
        l.DefinirPagina(TFrmContaReceberLogica::TPagina::Produtos);
        EXPECT_EQ(botoes(l.Botoes()), QStringLiteral("-----"));
    }
    // A specific customer without open titles may include but not edit or receive.
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', DATA_PAGTO = '2000-01-03' WHERE CODIGO = 11"));
    l.DefinirPagina(TFrmContaReceberLogica::TPagina::Carteira);
    l.AbrirTitulos();
    EXPECT_EQ(botoes(l.Botoes()), QStringLiteral("I----"));
    // Settled titles by payment date, latest first.
    EXPECT_EQ(l.TituloDaLinha(true, 0), std::optional<int>(17));
    EXPECT_EQ(l.TituloDaLinha(true, 1), std::optional<int>(11));
    EXPECT_EQ(l.TituloDaLinha(false, 0), std::nullopt);
}

TEST_F(ContasReceberLogica, ActionsNeedTheirRightACustomerAndAnOpenRegister)
{
    TFrmContaReceberLogica l(dm.DBConexao, 1, QStringLiteral("FrmContaReceber"));
    // PodeIniciarBaixa and PodeIniciarEstorno write the open register's id here; -1 shows whether
    // they did.
    int caixaId = -1;
    l.DefinirCliente(0, TFrmContaReceberLogica::TextoTodos);
    l.AbrirTitulos();
    EXPECT_FALSE(l.PodeIniciarInclusao());
    EXPECT_FALSE(l.PodeIniciarEdicao());
    EXPECT_FALSE(l.PodeIniciarBaixa(caixaId));
    EXPECT_FALSE(l.PodeIniciarEstorno(caixaId));
    // The messages come in call order. Without an open register, receipt and reversal are refused
    // on that ground even for all customers.
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Selecione um cliente específico para incluir conta!"),
                                    QStringLiteral("Selecione um cliente específico para editar!"),
                                    QStringLiteral("Usuário não esta com caixa aberto"),
                                    QStringLiteral("Usuário não esta com caixa aberto")}));
    // Opening register 3 is what lets receipt and reversal through, and that id is handed back
    // through caixaId.
    caixa(3);
    l.DefinirCliente(8, QStringLiteral("ANTONIO | Sem documento"));
    l.AbrirTitulos();
    EXPECT_TRUE(l.PodeIniciarInclusao());
    EXPECT_TRUE(l.PodeIniciarEdicao());
    EXPECT_TRUE(l.PodeIniciarBaixa(caixaId));
    EXPECT_EQ(caixaId, 3);
    EXPECT_TRUE(l.PodeIniciarEstorno(caixaId));
    EXPECT_TRUE(ditos().isEmpty());
    // Nothing to edit: told; nothing to receive: nothing happens.
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM' WHERE CODIGO = 11"));
    l.AbrirTitulos();
    EXPECT_FALSE(l.PodeIniciarEdicao());
    EXPECT_FALSE(l.PodeIniciarBaixa(caixaId));
    EXPECT_EQ(ditos(), QStringList{QStringLiteral("Nenhum registro selecionado!")});
    // A user with no right on the window.
    inserirUsuario(2, QStringLiteral("ANA"), QStringLiteral("OPERADOR"), 1);
    // The session change applies to the existing logic object without creating it again.
    usuario.IniciarSessao(2, QStringLiteral("ANA"), QStringLiteral("ana"));
    EXPECT_FALSE(l.PodeIniciarInclusao());
    EXPECT_FALSE(l.PodeIniciarEstorno(caixaId));
    QStringList vistos;
    for (const QString& t : ditos())
        vistos.append(QString(t).remove(QStringLiteral("ANA, \r\n")));
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Você não tem permissão para incluir registros."),
                                   QStringLiteral("Você não tem permissão para excluir registros.")}));
}

} // namespace
