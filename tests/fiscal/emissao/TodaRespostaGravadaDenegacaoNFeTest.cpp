// An NF-e draft the authority denies: the denial is recorded alone, and when what follows it fails
// (the shop's database refuses it) "Lançar no Caixa | F10" of the NF-e list finishes it, says what
// it did (the order open again) and, pressed again, writes nothing.

#include <gtest/gtest.h>

#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "tests/fiscal/emissao/TransmissaoNFeTeste.h"

namespace {

class TodaRespostaGravadaDenegacaoNFe : public TransmissaoNFeTeste
{
};

TEST_F(TodaRespostaGravadaDenegacaoNFe, RascunhoDenegadoF10ConcluiEDizOQueFez)
{
    const int pedido = inserir(QStringLiteral("PEDIDOS"),
                               {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("STATUS"), QStringLiteral("FATURADO")}},
                               QStringLiteral("CODIGO"))
                           .toInt();
    const int v = venda(QStringLiteral("FPDINHEIRO"), {{QStringLiteral("ID_PEDIDO"), pedido}});
    executar(QStringLiteral("CREATE TRIGGER TESTE_DENEGACAO_NFE FOR VENDAS ACTIVE BEFORE UPDATE POSITION 30 AS\n"
                            "BEGIN\n"
                            "  IF (NEW.STATUS = 'DENEGADO') THEN EXCEPTION ZAVO_ERRO 'Venda em conferência.';\n"
                            "END"));
    autoridade->roteirizarNumero(1, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
    EXPECT_EQ(transmitir(v), Fim::Falhou);
    executar(QStringLiteral("DROP TRIGGER TESTE_DENEGACAO_NFE"));
    const QString denegada = mostradas().join(u'\n');
    ASSERT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302")) << denegada.toStdString();
    ASSERT_NE(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO"));
    EXPECT_TRUE(denegada.contains(QStringLiteral("\"Lançar no Caixa | F10\""))) << denegada.toStdString();

    // F10: the rest done now, and told so.
    tela.clear();
    tela.answer(true);  // "Lançar ... ?"
    EXPECT_TRUE(TVendasAguardandoCaixa(dm).LancarPeloEscritorio(1, v, QStringLiteral("Lançar no Caixa")));
    const QString dito = mostradas().join(u'\n');
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO")) << dito.toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE CODIGO = :P AND STATUS = 'ABERTO'"),
                           {{"P", pedido}}),
              1);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                           {{"V", v}}),
              0);
    EXPECT_TRUE(dito.contains(QStringLiteral("Denegação da venda %1 concluída").arg(v))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("o pedido foi reaberto"))) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("Abra um caixa"))) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("não aguarda caixa"))) << dito.toStdString();

    // Pressed again: nothing waits, nothing written.
    const QString antes = estado(v) + caixaDaVenda(v).join(u';');
    tela.clear();
    EXPECT_FALSE(TVendasAguardandoCaixa(dm).LancarPeloEscritorio(1, v, QStringLiteral("Lançar no Caixa")));
    EXPECT_EQ(estado(v) + caixaDaVenda(v).join(u';'), antes);
    EXPECT_TRUE(mostrou(QStringLiteral("não aguarda caixa")));
}

} // namespace
