#pragma once
// VB's financial functions over doubles. Money paid out is negative, money received positive;
// `rate` is the interest rate of one period (0.1 / 12 for 10% a year paid monthly); `due` is
// true when payments fall at the start of each period, false at its end. Arguments out of
// their range, and the iterative ones (Rate, IRR) when 20 steps do not settle the result to
// within 0.00001 percent, raise error 5.
#include <QList>

namespace qx::vb {

// The future value of an annuity: fixed payments `pmt` for `nper` periods on top of `pv`.
double FV(double rate, double nper, double pmt, double pv = 0, bool due = false);
// The present value of `nper` payments `pmt` and a final balance `fv`.
double PV(double rate, double nper, double pmt, double fv = 0, bool due = false);
// The payment of each period that turns `pv` into `fv` in `nper` periods (5 for nper 0).
double Pmt(double rate, double nper, double pv, double fv = 0, bool due = false);
// The interest and the principal parts of the payment of period `per` (1..nper, else 5).
double IPmt(double rate, double per, double nper, double pv, double fv = 0, bool due = false);
double PPmt(double rate, double per, double nper, double pv, double fv = 0, bool due = false);
// The number of periods that payments `pmt` take to turn `pv` into `fv` (5 when they never do).
double NPer(double rate, double pmt, double pv, double fv = 0, bool due = false);
// The rate of each period that makes the annuity hold, by Newton's method from `guess`.
double Rate(double nper, double pmt, double pv, double fv = 0, bool due = false, double guess = 0.1);

// The net present value of cash flows at the ends of periods 1, 2, ... (5 for none, rate -1).
double NPV(double rate, const QList<double>& values);
// The rate at which the cash flows of periods 0, 1, ... have a net present value of zero, by
// Newton's method from `guess`; 5 unless there is a payment and a receipt.
double IRR(const QList<double>& values, double guess = 0.1);
// The modified internal rate of return: payments discounted at financeRate, receipts
// compounded at reinvestRate; 5 unless there is a payment and a receipt.
double MIRR(const QList<double>& values, double financeRate, double reinvestRate);

// Depreciation for one period: declining balance (factor 2: double-declining), straight line,
// and sum of the years' digits. 5 for a negative cost or salvage, a life or factor not above
// 0, or a period outside 0 < period <= life.
double DDB(double cost, double salvage, double life, double period, double factor = 2);
double SLN(double cost, double salvage, double life);
double SYD(double cost, double salvage, double life, double period);

}  // namespace qx::vb
