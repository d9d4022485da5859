#pragma once

// The sale screen's logic on the fiscal test shop with the real NFC-e service against the strict
// simulated authority, for the tests of a sale whose document the authority may hold: a fiscal
// terminal printing on the capture printer, product "DNP1" (10,50, 100 in stock), sales rung up
// and paid through the screen (F3, the product, F5 paid in cash), and the outcomes the program's
// own path leaves: the answer lost after the authority authorised, a denial, a document written
// ahead and never sent, or an off-line one. A crash is a checkpoint that raises once (the
// service's memory is thrown away with the screen).

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QFile>

#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/RecordingPresenter.h"

class BalcaoNFCe : public ServicoNFCe
{
public:
    static constexpr const char* Referencia = "DNP1";

    // The sale screen as the program makes it: its logic, the real service over its module, the
    // payment screen answering in cash the next ten reais above the total.
    struct Tela
    {
        explicit Tela(TdmConexao& dm) : logica(dm)
        {
            ServicosPDV::TTelaVenda t;
            t.ReabrirTabela = [this] { logica.ReabrirTabela(); };
            t.NumeroNFCe = [this] { return logica.mNumeroNFCe; };
            t.DefinirNumeroNFCe = [this](int n) { logica.mNumeroNFCe = n; };
            servico = std::make_unique<TNFCeService>(logica.Modulo(), t);
            logica.ServicoNFCe = servico.get();
            logica.Dialogos.Pagamento = [this](int) {
                // The next ten reais above the total, in cash, the rest as change.
                const Currency total = logica.Modulo().QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency();
                const Currency pago(static_cast<int>((total.inteiro() / 10 + 1) * 10));
                TFrmPDVLogica::TPagamento p;
                p.Recebido = pago;
                p.Dinheiro = pago;
                p.Troco = pago - total;
                return std::optional<TFrmPDVLogica::TPagamento>(p);
            };
            logica.AoExibir();
            logica.Modulo().FisNFe1().Configuracoes().WebServices().setTimeOut(1500);
        }
        ~Tela() { logica.ServicoNFCe = nullptr; }
        TFrmPDVLogica logica;
        std::unique_ptr<TNFCeService> servico;
    };

    void prepararBalcao()
    {
        preparar();
        // The engine trusts the tests' CA as the program finds it, in the data root.
        QDir().mkpath(raiz.file(QStringLiteral("Certificados")));
        QFile::copy(TestPki::instance().caPem(), raiz.file(QStringLiteral("Certificados/AC.pem")));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'SIM', PRC_VENDA = 10.5, REFERENCIA = :R, EMPRESA = 1, "
                                "ESTOQUESALDO = 100 WHERE CODIGO = :P"),
                 {{"R", QString::fromLatin1(Referencia)}, {"P", simples}});
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                                "MATCHING (CODIGO)"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'SIM' WHERE EMPRESA = 1"));
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL' WHERE EMPRESA = 1"));
        terminalDanfe("PDV");
        // The office's engine writes times in the computer's zone, as the counter's does in the
        // program (the builders' tests fix it at -03:00).
        modulo().FisNFe1().Configuracoes().WebServices().setTimeZoneConf({});
    }

    // F6 on the open sale v through the next screen: "Sim" to restoring it, "Sim" to cancelling
    // (and "Não" to cancelling at once the NFC-e the authority authorised, when aAutorizada).
    void desistir(int v, bool aAutorizada = false)
    {
        Tela caixa(dm);
        auto* apresentador = dynamic_cast<RecordingPresenter*>(&MessagePresenter::current());
        ASSERT_NE(apresentador, nullptr);
        apresentador->answer(true);
        caixa.logica.NovaVenda();
        ASSERT_EQ(caixa.logica.VendaID(), v);
        apresentador->answer(true);
        if (aAutorizada)
            apresentador->answer(false);
        caixa.logica.ConfirmarCancelamento();
        EXPECT_FALSE(caixa.logica.FVendaIniciada);
    }

    // What an older version of the office's "F4 | Recuperar" wrote over a sale still open at a
    // counter, which the present one refuses: the authorised state of the document the authority
    // holds under the row's key, written over the 'ABERTO' row (no order billed, no money posted).
    void recuperadaPorVersaoAnterior(int v)
    {
        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        const std::optional<TAutoridadeSimulada::TDocumento> doc = autoridade->documento(chave);
        ASSERT_TRUE(doc.has_value()) << chave.toStdString();
        // No move of the present program writes it: the row as that version left it, around the
        // trigger of the sale's moves.
        SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
            executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = :C, NFE_PROTOCOLOUSO = :P, NFE_RECIBO = :P, "
                                    "NFE_SITUACAOSEFAZ = 'Autorizado o uso da NF-e', NFE_TRANSMITIDO = 'SIM', "
                                    "NFE_VALIDADO = 'SIM', STATUS = 'TRANSMITIDO' WHERE CODIGO = :V AND STATUS = 'ABERTO'"),
                     {{"C", QString::number(doc->cStat)}, {"P", doc->nProt}, {"V", v}});
        });
    }

    // A crash at that step of the issue: the step raises once.
    static void quedaEm(const char* passo)
    {
        Checkpoint::setHandler([alvo = QString::fromLatin1(passo)](const QString& p) {
            if (p != alvo)
                return;
            Checkpoint::setHandler({});
            throw std::runtime_error("queda simulada");
        });
    }

    // F3, AQuantidade of the product, F5; the sale's CODIGO. ANtes runs just before F5.
    int vender(Tela& ATela, const QString& AQuantidade = QStringLiteral("2"), const std::function<void()>& AAntes = {})
    {
        TFrmPDVLogica& l = ATela.logica;
        l.NovaVenda();
        adicionar(ATela, AQuantidade);
        const int venda = l.VendaID();
        if (AAntes)
            AAntes();
        ultimaConclusao = l.ConcluirVenda();
        Checkpoint::setHandler({});
        return venda;
    }
    void adicionar(Tela& ATela, const QString& AQuantidade)
    {
        ATela.logica.AlterarTexto(AQuantidade);
        (void)ATela.logica.InformarQuantidade();
        ATela.logica.AlterarTexto(QString::fromLatin1(Referencia));
        EXPECT_TRUE(ATela.logica.AdicionarItem());
    }

    // The rows of a statement, each as its columns' texts joined by "|".
    [[nodiscard]] QStringList linhas(const QString& sql, Valores valores = {})
    {
        Query q(dm.DBConexao, sql);
        for (const auto& [nome, v] : valores)
            ligarValor(q.param(QString::fromLatin1(nome)), v);
        QStringList r;
        for (q.open(); !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << q.field(i).asString();
            r << c.join(u'|');
        }
        return r;
    }
    // The sale's register movements in force: register|kind|credit|debit, in order.
    [[nodiscard]] QStringList movimentos(int v)
    {
        return linhas(QStringLiteral("SELECT ID_CAIXA, ESPECIE, VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO "
                                     "WHERE ID_VENDA = :V AND COALESCE(ESTORNADO, 'NAO') <> 'SIM' ORDER BY CODIGO"),
                      {{"V", v}});
    }
    // "Abrir Caixa" with a zero opening balance, as Shift+A opens it; the new register.
    int abrirCaixa(RecordingPresenter& apresentador)
    {
        // The session's operator exists, as a login needs him to: the opening reads his row.
        garantirUsuarioDaSessao();
        TfrmAberturaCaixaLogica abertura(dm);
        abertura.AoCriar();
        abertura.CarregarCaixasAbertos();
        apresentador.answer(true);  // "Confirma a abertura do caixa...?"
        EXPECT_TRUE(abertura.AbrirCaixa()) << mensagens(apresentador).toStdString();
        return abertura.IDCaixa();
    }

    // Every column of the sale's row, to tell whether anything changed.
    [[nodiscard]] QString linhaVenda(int v)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(v);
        q.open();
        if (q.eof())
            return QStringLiteral("<excluída>");
        QStringList t;
        for (int i = 0; i < q.fieldCount(); ++i)
            t << q.field(i).asString();
        return t.join(u'|');
    }
    [[nodiscard]] Currency estoque()
    {
        return Currency::fromText(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"),
                                        {{"P", simples}}));
    }
    [[nodiscard]] bool existe(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}) == 1;
    }
    // The tab of the office's NFC-e list that shows the sale today; -1 for none.
    [[nodiscard]] int aba(int v)
    {
        for (int a = 0; a < TFiltroVendasNFCe::Abas().size(); ++a) {
            TFiltroNFCe filtro;
            filtro.Empresa = 1;
            filtro.Inicio = relogio.now().date().addDays(-1);
            filtro.Fim = relogio.now().date().addDays(1);
            filtro.Aba = a;
            Query q(dm.DBConexao);
            if (!TFiltroVendasNFCe::Preparar(q, filtro))
                continue;
            for (q.open(); !q.eof(); q.next())
                if (q.field(QStringLiteral("CODIGO")).asInteger() == v)
                    return a;
        }
        return -1;
    }
    // Every document the authority authorised or denied names a sale of the shop.
    void conferirLedger()
    {
        for (const TAutoridadeSimulada::TDocumento& d : autoridade->documentos())
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE NFE_CHAVEACESSO = :K"),
                                   {{"K", d.chave}}),
                      1)
                << "key " << d.chave.toStdString() << " (" << d.cStat << ") without its sale";
    }
    [[nodiscard]] QString mensagens(const RecordingPresenter& p) const
    {
        QStringList t;
        for (const RecordingPresenter::Call& c : p.messages())
            t << c.messageTitle + QStringLiteral(": ") + c.text;
        return t.join(QStringLiteral(" | "));
    }

    bool ultimaConclusao = false;
};
