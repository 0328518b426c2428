// A plain test runner: every public static void method of the test classes
// marked [Case] runs once; a SkipException skips it. Prints one line per case
// and "N passed, N failed, N skipped"; exits 1 when a case failed.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;

namespace ZorvNet.Tests
{
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class CaseAttribute : Attribute { }

    public sealed class SkipException : Exception
    {
        public SkipException(string message) : base(message) { }
    }

    public static class TestRunner
    {
        public static int Main(string[] args)
        {
            int passed = 0, failed = 0, skipped = 0;
            var cases = typeof(TestRunner).Assembly.GetTypes()
                .SelectMany(t => t.GetMethods(BindingFlags.Public | BindingFlags.Static))
                .Where(m => m.GetCustomAttributes(typeof(CaseAttribute), false).Length > 0)
                .Where(m => args.Length == 0 || args.Any(a => (m.DeclaringType.Name + "." + m.Name).Contains(a)))
                .OrderBy(m => m.DeclaringType.Name + "." + m.Name, StringComparer.Ordinal);
            foreach (var method in cases)
            {
                string name = method.DeclaringType.Name + "." + method.Name;
                try
                {
                    method.Invoke(null, null);
                    passed++;
                    Console.WriteLine("ok      " + name);
                }
                catch (TargetInvocationException e)
                {
                    var inner = e.InnerException;
                    if (inner is SkipException)
                    {
                        skipped++;
                        Console.WriteLine("skipped " + name + ": " + inner.Message);
                    }
                    else
                    {
                        failed++;
                        Console.WriteLine("FAILED  " + name + ": " + inner);
                    }
                }
            }
            Console.WriteLine("dotnet: {0} passed, {1} failed, {2} skipped", passed, failed, skipped);
            return failed == 0 && passed > 0 ? 0 : 1;
        }
    }

    public static class Assert
    {
        public static void Equal<T>(T expected, T actual, string what)
        {
            if (!EqualityComparer<T>.Default.Equals(expected, actual))
                throw new Exception(what + ": expected <" + expected + ">, got <" + actual + ">");
        }

        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new Exception(what);
        }

        public static TException Throws<TException>(Action action, string what) where TException : Exception
        {
            try
            {
                action();
            }
            catch (TException e)
            {
                return e;
            }
            catch (Exception e)
            {
                throw new Exception(what + ": expected " + typeof(TException).Name + ", got " + e);
            }
            throw new Exception(what + ": expected " + typeof(TException).Name + ", nothing was thrown");
        }
    }
}
