#include "platform/vb/Financial.h"

#include "platform/vb/VbError.h"

#include <algorithm>
#include <cmath>

namespace qx::vb {

namespace {

// Steps and precision of the iterative functions: 20 steps, 0.00001 percent.
constexpr int kMaxSteps = 20;
constexpr double kTolerance = 1e-7;

double checked(double x) {
  if (!std::isfinite(x)) raiseVbError(5);
  return x;
}

// What a balance grows to: pv * (1 + rate)^nper plus the payments with their interest, the
// quantity the annuity functions set to -fv. Its derivative by rate in `slope` when asked.
double annuity(double rate, double nper, double pmt, double pv, bool due, double* slope = nullptr) {
  const double d = due ? 1 : 0;
  if (rate == 0) {
    if (slope) *slope = pv * nper + pmt * (d * nper + nper * (nper - 1) / 2);
    return pv + pmt * nper;
  }
  const double growth = std::pow(1 + rate, nper);
  const double payments = (growth - 1) / rate;  // what 1 paid each period grows to
  if (slope) {
    const double dGrowth = nper * std::pow(1 + rate, nper - 1);
    const double dPayments = (dGrowth * rate - (growth - 1)) / (rate * rate);
    *slope = pv * dGrowth + pmt * (d * payments + (1 + rate * d) * dPayments);
  }
  return pv * growth + pmt * (1 + rate * d) * payments;
}

void checkPeriod(double per, double nper) {
  if (per < 1 || per > nper) raiseVbError(5);
}

// Newton's method on f from guess; 5 when it does not settle.
template <class F>
double solve(double guess, F f) {
  double r = guess;
  for (int step = 0; step < kMaxSteps; ++step) {
    double slope = 0;
    const double y = f(r, slope);
    if (!std::isfinite(y) || !std::isfinite(slope) || slope == 0) break;
    const double next = r - y / slope;
    if (!std::isfinite(next) || next <= -1) break;
    if (std::fabs(next - r) <= kTolerance * std::max(1.0, std::fabs(next))) return next;
    r = next;
  }
  raiseVbError(5);
}

// A payment and a receipt among the cash flows.
void checkBothSigns(const QList<double>& values) {
  bool paid = false, received = false;
  for (double v : values) {
    paid |= v < 0;
    received |= v > 0;
  }
  if (!paid || !received) raiseVbError(5);
}

}  // namespace

double FV(double rate, double nper, double pmt, double pv, bool due) {
  return checked(-annuity(rate, nper, pmt, pv, due));
}

double PV(double rate, double nper, double pmt, double fv, bool due) {
  // pv * growth + payments + fv = 0
  return checked(-(fv + annuity(rate, nper, pmt, 0, due)) / std::pow(1 + rate, nper));
}

double Pmt(double rate, double nper, double pv, double fv, bool due) {
  if (nper == 0) raiseVbError(5);
  // pv * growth + pmt * k + fv = 0, where k is what a payment of 1 each period grows to.
  const double k = annuity(rate, nper, 1, 0, due);
  if (k == 0) raiseVbError(5);
  return checked(-(fv + annuity(rate, nper, 0, pv, due)) / k);
}

double IPmt(double rate, double per, double nper, double pv, double fv, bool due) {
  checkPeriod(per, nper);
  const double pmt = Pmt(rate, nper, pv, fv, due);
  // A payment at the start of the first period holds no interest.
  if (due && per == 1) return 0;
  // The interest of the period on the balance before it (-FV after per - 1 periods); with
  // payments at the start of periods that balance has one period's interest too many.
  const double interest = FV(rate, per - 1, pmt, pv, due) * rate;
  return checked(due ? interest / (1 + rate) : interest);
}

double PPmt(double rate, double per, double nper, double pv, double fv, bool due) {
  checkPeriod(per, nper);
  return checked(Pmt(rate, nper, pv, fv, due) - IPmt(rate, per, nper, pv, fv, due));
}

double NPer(double rate, double pmt, double pv, double fv, bool due) {
  if (rate == 0) {
    if (pmt == 0) raiseVbError(5);
    return checked(-(pv + fv) / pmt);
  }
  if (rate <= -1) raiseVbError(5);
  // (1 + rate)^n = (z - fv) / (z + pv), z being the payments' value as a perpetuity.
  const double z = pmt * (1 + (due ? rate : 0)) / rate;
  const double ratio = (z - fv) / (z + pv);
  if (!(ratio > 0) || !std::isfinite(ratio)) raiseVbError(5);
  return checked(std::log(ratio) / std::log(1 + rate));
}

double Rate(double nper, double pmt, double pv, double fv, bool due, double guess) {
  if (nper <= 0) raiseVbError(5);
  return solve(guess, [&](double r, double& slope) { return annuity(r, nper, pmt, pv, due, &slope) + fv; });
}

double NPV(double rate, const QList<double>& values) {
  if (values.isEmpty() || rate == -1) raiseVbError(5);
  double sum = 0, discount = 1;
  for (double v : values) {
    discount *= 1 + rate;
    sum += v / discount;
  }
  return checked(sum);
}

double IRR(const QList<double>& values, double guess) {
  checkBothSigns(values);
  return solve(guess, [&](double r, double& slope) {
    double sum = 0;
    slope = 0;
    double discount = 1;  // (1 + r)^i
    for (qsizetype i = 0; i < values.size(); ++i) {
      sum += values[i] / discount;
      slope -= double(i) * values[i] / (discount * (1 + r));
      discount *= 1 + r;
    }
    return sum;
  });
}

double MIRR(const QList<double>& values, double financeRate, double reinvestRate) {
  checkBothSigns(values);
  if (financeRate == -1 || reinvestRate == -1) raiseVbError(5);
  const qsizetype n = values.size();
  double payments = 0, receipts = 0;  // payments at their present value, receipts at their future value
  for (qsizetype i = 0; i < n; ++i) {
    if (values[i] < 0) payments += values[i] / std::pow(1 + financeRate, double(i));
    else receipts += values[i] * std::pow(1 + reinvestRate, double(n - 1 - i));
  }
  return checked(std::pow(-receipts / payments, 1.0 / double(n - 1)) - 1);
}

double DDB(double cost, double salvage, double life, double period, double factor) {
  if (cost < 0 || salvage < 0 || life <= 0 || factor <= 0 || period <= 0 || period > life) raiseVbError(5);
  // Each period takes factor / life of the value left, never going below the salvage value.
  const double share = std::min(factor / life, 1.0);
  const double left = cost * std::pow(1 - share, period - 1);
  return checked(std::max(0.0, std::min(left * share, left - salvage)));
}

double SLN(double cost, double salvage, double life) {
  if (life == 0) raiseVbError(5);
  return checked((cost - salvage) / life);
}

double SYD(double cost, double salvage, double life, double period) {
  if (life <= 0 || period <= 0 || period > life) raiseVbError(5);
  return checked((cost - salvage) * (life - period + 1) * 2 / (life * (life + 1)));
}

}  // namespace qx::vb
