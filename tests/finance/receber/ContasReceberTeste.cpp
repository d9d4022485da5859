/*
 * Test helpers that write customers and receivable titles into the test database, and read back
 * what a title's document brought into the registers and the bank accounts. titulo builds its
 * INSERT text first, adding the ESPECIE column only when a species is given, then binds every
 * value as a parameter and finally moves the table's code generator past the explicit code, so
 * rows the windows insert later do not collide with fixture rows. The two readers sum credit minus
 * debit over the movements whose DOCUMENTO is 'CTARECEBER:' followed by the title code, so a
 * settlement followed by its reversal nets to zero.
 */
#include "tests/finance/receber/ContasReceberTeste.h"

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// Customers belong to company 1; the trade name is "F " plus the name, and an empty CPF/CNPJ is
// stored as NULL.
void ContasReceberTeste::cliente(int codigo, const QString& nome, const QString& cpfCnpj, const QString& ativo)
{
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, NOME_FANTASIA, CPF_CNPJ, ATIVO)"
                            " VALUES (:CODIGO, 1, :NOME, :FANTASIA, :CPF, :ATIVO)"),
             {{"CODIGO", codigo},
              {"NOME", nome},
              {"FANTASIA", QStringLiteral("F ") + nome},
              {"CPF", cpfCnpj.isEmpty() ? QVariant() : QVariant(cpfCnpj)},
              {"ATIVO", ativo}});
}

void ContasReceberTeste::titulo(const TituloReceber& t)
{
    // A null species leaves the column out of the INSERT, so the table's default applies.
    const bool comEspecie = !t.especie.isNull();
    // %1 and %2 are filled together, so the column list and the placeholder list stay the same
    // length; PLANO_CONTAS and TIPO are fixed literals.
    Query q(dm.DBConexao,
            QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VENDEDOR, DATA, VENCIMENTO,"
                           " NOTAFISCAL, DOCUMENTO, VALOR, PLANO_CONTAS, HISTORICO, QUITADO, TIPO%1) VALUES (:CODIGO,"
                           " :EMPRESA, :CLIENTE, :VENDEDOR, :DATA, :VENCIMENTO, :NF, :DOCUMENTO, :VALOR, '1.01',"
                           " :HISTORICO, :QUITADO, 'RECEBER'%2)")
                .arg(comEspecie ? QStringLiteral(", ESPECIE") : QString(),
                     comEspecie ? QStringLiteral(", :ESPECIE") : QString()));
    // A customer or seller code of 0 becomes a null QVariant, meaning no customer or seller; an
    // empty invoice becomes "NF" plus the code, for example NF10 for title 10.
    const std::pair<const char*, QVariant> valores[] = {
        {"CODIGO", t.codigo},
        {"EMPRESA", t.empresa},
        {"CLIENTE", t.cliente > 0 ? QVariant(t.cliente) : QVariant()},
        {"VENDEDOR", t.vendedor > 0 ? QVariant(t.vendedor) : QVariant()},
        {"DATA", QVariant::fromValue(TDateTime::fromDate(t.data))},
        {"VENCIMENTO", QVariant::fromValue(TDateTime::fromDate(t.vencimento))},
        {"NF", t.notafiscal.isEmpty() ? QStringLiteral("NF%1").arg(t.codigo) : t.notafiscal},
        {"DOCUMENTO", t.documento},
        {"VALOR", QVariant::fromValue(Currency::fromText(t.valor))},
        {"HISTORICO", QStringLiteral("VENDA %1").arg(t.codigo)},
        {"QUITADO", t.quitado}};
    for (const auto& [nome, v] : valores)
        ligarValor(q.param(QString::fromLatin1(nome)), v);
    if (comEspecie)
        q.param(QStringLiteral("ESPECIE")).setString(t.especie);
    q.execute();
    // Each call moves the generator to its code plus 1000, so the last call wins: after titles 10
    // and 11 it starts from 1011, far above every fixture code.
    executar(QStringLiteral("ALTER TABLE FIN_CTARECEBER ALTER CODIGO RESTART WITH %1").arg(t.codigo + 1000));
}

// Takes the base settlement and adds the customer text that goes into the movement history.
TOperacaoBaixa ContasReceberTeste::operacaoReceber(int codigo, int caixaBanco, int caixaId)
{
    TOperacaoBaixa op = operacao(codigo, caixaBanco, caixaId);
    op.NomeCliente = QStringLiteral("CLIENTE");
    return op;
}

// COALESCE turns "no movement" into 0, and the result comes back as text, so tests compare it with
// strings such as "100" or "0".
QString ContasReceberTeste::entradaCaixa(int codigo)
{
    return valor(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO"
                                " WHERE DOCUMENTO = 'CTARECEBER:' || :C"),
                 {{"C", codigo}});
}

// Same sum as entradaCaixa, over bank account movements instead of register movements.
QString ContasReceberTeste::entradaBanco(int codigo)
{
    return valor(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO"
                                " WHERE DOCUMENTO = 'CTARECEBER:' || :C"),
                 {{"C", codigo}});
}
